/*
 * Builds the feedback page and the store FeedbackView.qml binds to. The initial state comes from
 * the session, or from default session data when there is no session, together with the route
 * params. The store's getters project state for QML. Its invokables only translate QML input into
 * FeedbackAction dispatches that FeedbackEffect and the reducer handle.
 */
#include "FeedbackPage.h"

#include "FeedbackAction.h"
#include "FeedbackEffect.h"
#include "FeedbackReducer.h"
#include "common/Tools.h"

UserFeedbackPage::UserFeedbackPage(const Env &env, const RouteParams &params)
    : Page<FeedbackState>(env, initialFeedbackState(env.session ? env.session->value() : SessionData{}, params),
                          buildFeedbackReducer(), buildFeedbackEffect()) {}

QStringList FeedbackStore::typeLabels() const {
    QStringList labels;
    for (const auto &[code, label] : state().typeOptions)
        labels << label;
    return labels;
}

// A type code not among the options, such as the unchosen one, shows the first entry.
int FeedbackStore::typeIndex() const {
    for (qsizetype i = 0; i < state().typeOptions.size(); ++i)
        if (state().typeOptions[i].first == state().feedbackType)
            return int(i);
    return 0;
}

QVariantList FeedbackStore::images() const {
    QVariantList out;
    for (const UploadedImage &image : state().uploadedImages)
        out << QVariantMap{{"file", QUrl::fromLocalFile(image.file)}, {"url", image.url}};
    return out;
}

QString FeedbackStore::addBoxText() const {
    // While there is room for more pictures, the empty text tells the view to draw the plus sign.
    if (state().uploadedImages.size() < state().maxImages)
        return {};
    return QStringLiteral("最多%1张\n点击重选").arg(state().maxImages);
}

bool FeedbackStore::onlineServiceVisible() const {
    return state().session.visible(QStringLiteral("mine_entry_online_cs"));
}

QString FeedbackStore::ruleText() const {
    return Tools::getStringValue(state().session.imageTexts, {QStringLiteral("feedback_rule_text")});
}

void FeedbackStore::chooseType(int index) {
    // Indexes outside the options list are ignored.
    if (index >= 0 && index < state().typeOptions.size())
        dispatch(FeedbackActionCreator::feedbackTypeChanged(state().typeOptions[index].first));
}

void FeedbackStore::editContent(const QString &text) {
    dispatch(FeedbackActionCreator::contentEdited(text));
}

void FeedbackStore::editContact(const QString &text) {
    dispatch(FeedbackActionCreator::contactEdited(text));
}

void FeedbackStore::submit() {
    dispatch(FeedbackActionCreator::submitFormData());
}

void FeedbackStore::imagesPicked(const QList<QUrl> &files) {
    // Only local files are kept. An empty result is still dispatched, and the effect ignores it.
    QStringList paths;
    for (const QUrl &url : files)
        if (url.isLocalFile())
            paths << url.toLocalFile();
    dispatch(FeedbackActionCreator::tapSelectImage(paths));
}

void FeedbackStore::pressImage(const QString &url) {
    dispatch(FeedbackActionCreator::pressOneImage(url));
}

void FeedbackStore::openOnlineService() {
    dispatch(FeedbackActionCreator::openOnlineService());
}

void FeedbackStore::back() {
    dispatch(FeedbackActionCreator::back());
}
