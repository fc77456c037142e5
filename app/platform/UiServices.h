#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <QUrl>
#include <QVariantMap>

/// Short transient message over the window.
class ToastService {
public:
    virtual ~ToastService() = default;
    virtual void show(const QString &text, int autoHideMs) = 0;
};

/// What a modal dialog shows; rendered by the UI kit's overlay.
struct DialogSpec {
    enum class Header { custom, info, success, warning, none };
    enum class Entry { fromBottom, fromTop, scale };
    enum class Buttons { yesNo, stockOkCancel, none };

    Header header = Header::custom;
    QString headerIcon;              // custom header: icon name or "assets/images/…" (default the bell)
    QString headerStyle = "ORANGE";  // custom header: "ORANGE" or "GREEN"
    QString title;
    QString body;
    double bodyFontSize = 14.0;
    QString longPressCopyContent;
    QUrl bodyComponent;              // page-specific body instead of title and body
    QVariantMap bodyProperties;
    Buttons buttons = Buttons::yesNo;
    QString yesText;
    QString yesStyle;                // gradient style of the yes button
    QString noText;                  // empty: one button only
    QString okText = "确定";
    QString cancelText = "取消";
    quint32 okColor = 0xFFF69D21;     // stock buttons: filled in these (ARGB), white labels
    quint32 cancelColor = 0xFF858585;
    bool dismissOnTapOutside = false;
    bool dismissOnBackKey = false;
    Entry entry = Entry::scale;
    /// Buttons (keys) that act without closing the dialog: a press runs `onStayingPress` with
    /// its key and the dialog stays where it is (under a page the button opens, say).
    QStringList staysOpenOn;
    std::function<void(const QString &key)> onStayingPress;
};

/// Modal dialogs. `open` completes with the key of the pressed button
/// ("yes", "no", "ok", "cancel", or a key the body component reports) or "" when dismissed; a
/// button its DialogSpec keeps open on reports through its `onStayingPress` instead.
class DialogService {
public:
    virtual ~DialogService() = default;
    virtual QCoro::Task<QString> open(DialogSpec spec) = 0;
    /// Closes the top dialog as if dismissed.
    virtual void closeTop() = 0;
    virtual int openCount() const = 0;
};

/// The modal loading indicator.
class LoadingService {
public:
    virtual ~LoadingService() = default;
    virtual void show(const QString &text = {}) = 0;
    virtual void hide() = 0;
    virtual bool isShowing() const = 0;
};
