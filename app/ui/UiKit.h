#pragma once

#include <QColor>
#include <QObject>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class Adapt;
class DialogModel;
class LoadingModel;
class ThemeManager;
class ToastModel;

/// The UI kit as QML sees it (`Ui`): the theme, the screen adaptation, the overlay models and the
/// style decisions, each a call into the tested C++ operations. One per engine: the composition
/// root installs the application's kit into its engine; an engine without one (a test loading a
/// single piece) gets a kit of its own with the light theme and no platform behind it.
class UiKit : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Ui)
    QML_SINGLETON
    Q_PROPERTY(ThemeManager *theme READ theme CONSTANT)
    Q_PROPERTY(Adapt *adapt READ adapt CONSTANT)
    Q_PROPERTY(ToastModel *toast READ toast CONSTANT)
    Q_PROPERTY(DialogModel *dialogs READ dialogs CONSTANT)
    Q_PROPERTY(LoadingModel *loading READ loading CONSTANT)
    Q_PROPERTY(QString iconFont READ iconFont CONSTANT)
public:
    UiKit(ThemeManager *theme, Adapt *adapt, ToastModel *toast, DialogModel *dialogs, LoadingModel *loading,
          QObject *parent = nullptr);

    static UiKit *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);
    /// Makes `kit` the `Ui` of that engine; call before loading any QML into it.
    static void install(QQmlEngine &engine, UiKit *kit);

    ThemeManager *theme() const { return m_theme; }
    Adapt *adapt() const { return m_adapt; }
    ToastModel *toast() const { return m_toast; }
    DialogModel *dialogs() const { return m_dialogs; }
    LoadingModel *loading() const { return m_loading; }
    QString iconFont() const { return QStringLiteral("Material Icons"); }

    /// The glyph of a Material icon name ("notifications"); "" for an unknown name.
    Q_INVOKABLE QString icon(const QString &name) const;
    /// The resource behind an image name such as "assets/images/lead1.png".
    Q_INVOKABLE QUrl asset(const QString &name) const;
    Q_INVOKABLE QColor hashedColor(const QString &text) const;
    /// A tag's colour on the list rows of the theme (`dark` is passed so bindings follow a switch).
    Q_INVOKABLE QColor tagColor(const QString &text, bool dark) const;
    /// {topLeft, topRight, bottomLeft, bottomRight}
    Q_INVOKABLE QVariantMap listItemRadii(int index, bool isUiLast) const;
    /// {from, to, border, borderWidth, label}
    Q_INVOKABLE QVariantMap gradient(const QString &style) const;
    /// {fill, border, text, visible}
    Q_INVOKABLE QVariantMap infoBox(const QString &style, const QString &text) const;
    /// {opacity, pressable, spinner}
    Q_INVOKABLE QVariantMap actionButton(bool hasAction, bool isLoading) const;
    /// {text, spinner}; status: 0 idle, 1 can load, 2 loading, 3 failed, 4 no more
    Q_INVOKABLE QVariantMap listFooter(int status) const;
    /// {text, icon, ring}; status: 0 idle, 1 armed, 2 refreshing, 3 completed, 4 failed
    Q_INVOKABLE QVariantMap refreshHeader(int status, const QString &serverTime, bool pagedList) const;
    /// {kind: "none"|"network"|"local", url}
    Q_INVOKABLE QVariantMap nodeFlag(const QVariant &record) const;
    /// {color, width}
    Q_INVOKABLE QVariantMap inputBorder(bool focused, bool error) const;
    Q_INVOKABLE QString tapOrClick() const;
    /// {fill, border, text, pressed}: the long press menu in the theme (`dark` passed so bindings follow)
    Q_INVOKABLE QVariantMap copyMenu(bool dark) const;

private:
    ThemeManager *m_theme;
    Adapt *m_adapt;
    ToastModel *m_toast;
    DialogModel *m_dialogs;
    LoadingModel *m_loading;
};
