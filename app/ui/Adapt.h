#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

/// The window's metrics as the layout reads them: logical size, system insets and pixel ratio.
struct MediaSnapshot {
    double width = 480;
    double height = 800;
    double padTop = 0;
    double padBottom = 0;
    double pixelRatio = 1;
    bool operator==(const MediaSnapshot &) const = default;
};

/// Screen adaptation: one snapshot of the window's metrics, replaced by the main window after it is
/// shown and on every resize, and the design-width scale (pages are laid out for 750 units).
/// QML binds to `unit` (the size of one design unit) so laid-out sizes follow a resize.
class Adapt : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application's Adapt is reached through Ui.adapt")
    Q_PROPERTY(double unit READ unit NOTIFY changed)
    Q_PROPERTY(double width READ screenW NOTIFY changed)
    Q_PROPERTY(double height READ screenHeight NOTIFY changed)
public:
    static constexpr double designWidth = 750;

    explicit Adapt(QObject *parent = nullptr);

    const MediaSnapshot &mediaQuery() const { return m_snapshot; }
    /// Replaces the snapshot; pages built from now on use the new sizes.
    void update(const MediaSnapshot &snapshot);

    /// n design units in logical pixels: n × width ÷ 750, not rounded.
    Q_INVOKABLE double px(double n) const;
    /// A fraction of the window width.
    Q_INVOKABLE double p(double x) const;
    Q_INVOKABLE double screenW() const { return m_snapshot.width; }
    Q_INVOKABLE double screenH(double factor = 1.0) const { return m_snapshot.height * factor; }
    Q_INVOKABLE double padTopH() const { return m_snapshot.padTop; }
    Q_INVOKABLE double padBotH() const { return m_snapshot.padBottom; }
    Q_INVOKABLE double pixelRatio() const { return m_snapshot.pixelRatio; }
    double unit() const { return px(1); }
    double screenHeight() const { return m_snapshot.height; }

signals:
    void changed();

private:
    MediaSnapshot m_snapshot;
};
