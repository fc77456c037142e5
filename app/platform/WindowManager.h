#pragma once

#include <QObject>
#include <QSize>
#include <QString>

/// The main window as App sees it: size limits, visibility, title and close handling.
class WindowManager : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void setSize(QSize size) = 0;
    virtual QSize size() const = 0;
    virtual void setMinimumSize(QSize size) = 0;
    virtual void setMaximumSize(QSize size) = 0;
    virtual void center() = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void focus() = 0;
    virtual bool isVisible() const = 0;
    virtual void setTitle(const QString &title) = 0;
    virtual void setSkipTaskbar(bool skip) = 0;
    virtual void setPreventClose(bool prevent) = 0;
    virtual bool isPreventClose() const = 0;
    virtual void close() = 0;

signals:
    /// The user asked to close the window (only sent while close is prevented).
    void closeRequested();
    void resized(QSize size);
    void focused();
};
