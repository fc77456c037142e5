#pragma once

#include "common/OneShot.h"
#include "platform/UiServices.h"

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <vector>

class Clipboard;
class RowListModel;

/// The toast the overlay shows: one message at a time, the newest replacing the one shown.
class ToastModel : public QObject, public ToastService {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through Ui.toast")
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool visible READ isVisible NOTIFY changed)
    Q_PROPERTY(int serial READ serial NOTIFY changed)
public:
    explicit ToastModel(QObject *parent = nullptr);
    void show(const QString &text, int autoHideMs) override;
    Q_INVOKABLE void dismiss();
    QString text() const { return m_text; }
    bool isVisible() const { return m_visible; }
    int serial() const { return m_serial; }

signals:
    void changed();

private:
    QString m_text;
    bool m_visible = false;
    int m_serial = 0;
    QTimer m_timer;
};

/// The open modal dialogs, newest last. `open` completes with the key of the pressed button
/// ("yes", "no", "ok", "cancel") or "" when dismissed; a press closes its dialog unless its DialogSpec
/// keeps it open on that key. A dialog belongs to the page stack as it was when it opened: a page
/// pushed later covers it (it is not drawn and leaves the back key to the page) until that page
/// goes. The overlay renders `dialogs` and reports presses, taps outside and the back key.
class DialogModel : public QObject, public DialogService {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through Ui.dialogs")
    Q_PROPERTY(QObject *dialogs READ dialogs CONSTANT)
    Q_PROPERTY(int count READ openCount NOTIFY countChanged)
    /// The open dialogs no later page covers: while one shows, the page under it takes no keys.
    Q_PROPERTY(int shown READ shownCount NOTIFY countChanged)
public:
    DialogModel(Clipboard *clipboard, ToastService *toast, QObject *parent = nullptr);
    ~DialogModel() override;

    QCoro::Task<QString> open(DialogSpec spec) override;
    void closeTop() override;
    int openCount() const override { return static_cast<int>(m_open.size()); }

    /// A button of dialog `id` was pressed.
    Q_INVOKABLE void press(int id, const QString &key);
    /// The barrier around dialog `id` was tapped: closes it when its `DialogSpec` allows.
    Q_INVOKABLE void tapOutside(int id);
    /// The back key: closes the top dialog when its `DialogSpec` allows. True while any dialog is open,
    /// so the key never reaches the page under a dialog.
    Q_INVOKABLE bool backKey();
    /// The long press menu's "复制": the dialog's copy content to the clipboard.
    Q_INVOKABLE void copyContent(int id);
    /// How many pages the stack holds now (the root follows the navigator).
    void setPageDepth(int depth);
    /// Whether a page pushed after dialog `id` opened lies above it.
    bool covered(int id) const;
    int shownCount() const;

    QObject *dialogs() const;
    /// The specs of the open dialogs, oldest first.
    QList<DialogSpec> openSpecs() const;
    /// Id of the newest open dialog, -1 when none.
    int topId() const { return m_open.empty() ? -1 : m_open.back().id; }

signals:
    void closed(int id, const QString &key);
    void countChanged();

private:
    struct Entry {
        int id;
        DialogSpec spec;
        std::shared_ptr<OneShot> outcome;
        int pageDepth; // the page stack's depth when it opened
    };
    void close(int id, const QString &key);
    void sync();

    Clipboard *m_clipboard;
    ToastService *m_toast;
    RowListModel *m_rows;
    std::vector<Entry> m_open;
    int m_nextId = 1;
    int m_pageDepth = 0;
};

/// The modal loading indicator.
class LoadingModel : public QObject, public LoadingService {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through Ui.loading")
    Q_PROPERTY(bool showing READ isShowing NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
public:
    using QObject::QObject;
    void show(const QString &text = {}) override;
    void hide() override;
    bool isShowing() const override { return m_showing; }
    QString text() const { return m_text; }

signals:
    void changed();

private:
    bool m_showing = false;
    QString m_text;
};
