#pragma once

#include "platform/WindowManager.h"

class QWindow;

/// The main window as App drives it. While close is prevented, the window's close button only
/// raises closeRequested(); App decides (it hides the window and keeps running).
class QtWindowManager : public WindowManager {
    Q_OBJECT
public:
    explicit QtWindowManager(QWindow &window, QObject *parent = nullptr);

    void setSize(QSize size) override;
    QSize size() const override;
    void setMinimumSize(QSize size) override;
    void setMaximumSize(QSize size) override;
    void center() override;
    void show() override;
    void hide() override;
    void focus() override;
    bool isVisible() const override;
    void setTitle(const QString &title) override;
    void setSkipTaskbar(bool skip) override;
    void setPreventClose(bool prevent) override;
    bool isPreventClose() const override;
    void close() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWindow &m_window;
    bool m_preventClose = false;
    bool m_closing = false;
};
