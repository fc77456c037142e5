/*
 * Backs the overlay's toast, dialog stack and loading indicator. ToastModel holds one message and
 * hides it with a single-shot timer; each show bumps a serial, so the view can tell a new message
 * from a repeat of the same text. DialogModel keeps the open dialogs in a vector, newest last,
 * each with a OneShot that settles the awaiting open call. Every change to that vector goes
 * through sync, which rebuilds the rows the view shows. The page depth recorded at open time,
 * compared with the current depth, decides which dialogs are covered.
 */
#include "ui/OverlayModels.h"

#include "common/Tools.h"
#include "ui/StaticDialog.h"
#include "framework/RowListModel.h"
#include "platform/SystemServices.h"

#include <algorithm>

ToastModel::ToastModel(QObject *parent)
    : QObject(parent) {
    // Single shot: a later show restarts the same timer, so only the newest message's delay
    // counts.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ToastModel::dismiss);
}

void ToastModel::show(const QString &text, int autoHideMs) {
    // An empty text leaves the current toast, if any, as it is.
    if (text.isEmpty())
        return;
    m_text = Tools::cutText(text, Tools::toastMaxChars);
    m_visible = true;
    ++m_serial;
    // A negative delay is treated as 0, so the timeout comes on the next pass of the event loop.
    m_timer.start(std::max(autoHideMs, 0));
    emit changed();
}

void ToastModel::dismiss() {
    m_timer.stop();
    // Stopping first keeps a pending timeout from firing after a manual dismiss; nothing is
    // emitted when the toast is already hidden.
    if (!m_visible)
        return;
    m_visible = false;
    emit changed();
}

namespace {
// The role names each row exposes to the view. Every row is built in sync from StaticDialog::toMap
// plus dialogId and covered; dialogId is also passed as the model's key role.
const QList<QByteArray> dialogRoles{"dialogId",
                                    "header",
                                    "headerIcon",
                                    "headerFrom",
                                    "headerTo",
                                    "stockColor",
                                    "title",
                                    "body",
                                    "bodyFontSize",
                                    "copyContent",
                                    "bodyComponent",
                                    "bodyProperties",
                                    "buttons",
                                    "yesText",
                                    "yesStyle",
                                    "yesFrom",
                                    "yesTo",
                                    "yesLabel",
                                    "noText",
                                    "noBorder",
                                    "noLabel",
                                    "okText",
                                    "okColor",
                                    "cancelText",
                                    "cancelColor",
                                    "stockLabel",
                                    "dismissOnTapOutside",
                                    "dismissOnBackKey",
                                    "entry",
                                    "covered"};
} // namespace

DialogModel::DialogModel(Clipboard *clipboard, ToastService *toast, QObject *parent)
    : QObject(parent)
    , m_clipboard(clipboard)
    , m_toast(toast)
    , m_rows(new RowListModel(dialogRoles, "dialogId", this)) {}

DialogModel::~DialogModel() = default;

QObject *DialogModel::dialogs() const {
    return m_rows;
}

QCoro::Task<QString> DialogModel::open(DialogSpec spec) {
    // Ids start at 1 and only grow, so a closed dialog's id is not handed out again while the
    // model lives.
    const int id = m_nextId++;
    const auto outcome = std::make_shared<OneShot>();
    // Stores the current page depth with the dialog; any page pushed after this point covers it.
    m_open.push_back({id, std::move(spec), outcome, m_pageDepth});
    sync();
    // Suspends until close settles the OneShot, either with the pressed key or with an empty
    // string on a dismissal.
    auto key = outcome->wait();
    co_return (co_await key).toString();
}

void DialogModel::closeTop() {
    if (!m_open.empty())
        close(m_open.back().id, QString());
}

void DialogModel::press(int id, const QString &key) {
    auto it = std::find_if(m_open.begin(), m_open.end(), [id](const Entry &e) { return e.id == id; });
    // The dialog stays open only when its spec has a handler and also lists the key in
    // staysOpenOn; otherwise it closes with that key.
    if (it != m_open.end() && it->spec.onStayingPress && it->spec.staysOpenOn.contains(key)) {
        // A copy: the call may open or close dialogs, which moves the entries.
        const auto act = it->spec.onStayingPress;
        act(key);
        return;
    }
    close(id, key);
}

void DialogModel::setPageDepth(int depth) {
    if (depth == m_pageDepth)
        return;
    // sync rebuilds the rows with the new covered flags and emits countChanged. A further emit
    // follows only when the shown count moved.
    const int shownBefore = shownCount();
    m_pageDepth = depth;
    sync();
    if (shownCount() != shownBefore)
        emit countChanged();
}

int DialogModel::shownCount() const {
    // Opened at the current depth or deeper means shown. Example: a dialog opened at depth 2 is
    // covered when the depth is 3 and shows again when it is back at 2.
    return int(std::count_if(m_open.begin(), m_open.end(), [this](const Entry &e) { return e.pageDepth >= m_pageDepth; }));
}

bool DialogModel::covered(int id) const {
    auto it = std::find_if(m_open.begin(), m_open.end(), [id](const Entry &e) { return e.id == id; });
    return it != m_open.end() && it->pageDepth < m_pageDepth;
}

void DialogModel::tapOutside(int id) {
    auto it = std::find_if(m_open.begin(), m_open.end(), [id](const Entry &e) { return e.id == id; });
    // An unknown id, or a spec without dismissOnTapOutside, leaves everything as it is.
    if (it != m_open.end() && it->spec.dismissOnTapOutside)
        close(id, QString());
}

bool DialogModel::backKey() {
    // A dialog under a page leaves the key to that page.
    if (m_open.empty() || covered(m_open.back().id))
        return false;
    // An uncovered top dialog always takes the key, even when its spec refuses to close on it.
    if (m_open.back().spec.dismissOnBackKey)
        close(m_open.back().id, QString());
    return true;
}

void DialogModel::copyContent(int id) {
    auto it = std::find_if(m_open.begin(), m_open.end(), [id](const Entry &e) { return e.id == id; });
    // With no copy content, nothing is copied or toasted. Without a clipboard, the toast still
    // shows.
    if (it == m_open.end() || it->spec.longPressCopyContent.isEmpty())
        return;
    if (m_clipboard)
        m_clipboard->setText(it->spec.longPressCopyContent);
    Tools::showToast(m_toast, QStringLiteral("已复制"));
}

QList<DialogSpec> DialogModel::openSpecs() const {
    QList<DialogSpec> specs;
    for (const Entry &e : m_open)
        specs << e.spec;
    return specs;
}

void DialogModel::close(int id, const QString &key) {
    auto it = std::find_if(m_open.begin(), m_open.end(), [id](const Entry &e) { return e.id == id; });
    if (it == m_open.end())
        return;
    // The outcome is copied out before the erase, because erasing destroys the entry that holds
    // it.
    const std::shared_ptr<OneShot> outcome = it->outcome;
    m_open.erase(it);
    // The dialog leaves the list and the rows first, then the outcome is settled, then closed is
    // emitted. By the time the outcome settles, neither the view nor openSpecs lists the dialog.
    sync();
    outcome->settle(key);
    emit closed(id, key);
}

void DialogModel::sync() {
    QList<QVariantMap> rows;
    for (const Entry &e : m_open) {
        // Row order follows m_open, oldest first; covered is judged against the current depth.
        QVariantMap row = StaticDialog::toMap(e.spec);
        row.insert("dialogId", e.id);
        row.insert("covered", e.pageDepth < m_pageDepth);
        rows << row;
    }
    m_rows->setRows(rows);
    emit countChanged();
}

void LoadingModel::show(const QString &text) {
    // Showing while already shown just replaces the text and emits again.
    m_showing = true;
    m_text = text;
    emit changed();
}

void LoadingModel::hide() {
    // Hiding while hidden emits nothing.
    if (!m_showing)
        return;
    m_showing = false;
    emit changed();
}
