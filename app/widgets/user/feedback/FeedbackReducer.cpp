/*
 * Builds the feedback form's starting state and the reducer that changes it. Each handler copies
 * the state, changes one field and returns the copy, leaving its input untouched.
 * initialFeedbackState reuses the type handler to apply the route's type, so a route can only pick
 * a type the session's enum offers. buildFeedbackReducer binds each FeedbackAction to its handler
 * and gives followSession the session member.
 */
#include "FeedbackReducer.h"

#include "FeedbackAction.h"
#include "common/Logger.h"
#include "common/Tools.h"

namespace {

Logger &log() {
    return Logger::of(QStringLiteral("/user/feedback/reducer"));
}

// Matching runs over typeOptions, so a code the session never listed leaves the state unchanged,
// and so does "_init": this action cannot put a chosen type back to the prompt. With options
// [_init, bug], "bug" is taken and "other" is ignored.
FeedbackState _onFeedbackTypeChanged(const FeedbackState &s, const QString &code) {
    log().log(QStringLiteral("_onFeedbackTypeChanged, 新值: ") + code);
    // Only a listed type other than the prompt can be chosen.
    for (const auto &[key, label] : s.typeOptions)
        if (key == code && code != QLatin1String("_init")) {
            FeedbackState n = s;
            n.feedbackType = code;
            return n;
        }
    return s;
}

FeedbackState _onContentEdited(const FeedbackState &s, const QString &text) {
    FeedbackState n = s;
    n.content = text;
    return n;
}

FeedbackState _onContactEdited(const FeedbackState &s, const QString &text) {
    FeedbackState n = s;
    n.contact = text;
    return n;
}

FeedbackState _onNetSubmittingForm(const FeedbackState &s, const bool &on) {
    log().log(QStringLiteral("_onNetSubmittingForm, 请求中: %1").arg(on));
    FeedbackState n = s;
    n.isSubmitting = on;
    return n;
}

FeedbackState _onNetUploadingImage(const FeedbackState &s, const bool &on) {
    log().log(QStringLiteral("_onNetUploadingImage, 新值: %1").arg(on));
    FeedbackState n = s;
    n.isUploadingImage = on;
    return n;
}

// Only the first maxImages images of the selection are kept: six images with the default of 4
// leave four, though the log lists all six addresses. cacheAdds are merged into the cache, a
// repeated key takes the new address, and no handler here removes entries.
FeedbackState _onSetUploadedImage(const FeedbackState &s, const UploadedSelection &selection) {
    QStringList urls;
    for (const UploadedImage &i : selection.images)
        urls << i.url;
    log().log(QStringLiteral("_onSetUploadedImage, 已上传图片: ") + urls.join(QLatin1Char(',')));
    FeedbackState n = s;
    n.uploadedImages = selection.images.mid(0, s.maxImages);
    n.uploadedImageUrlCache.insert(selection.cacheAdds);
    return n;
}

} // namespace

FeedbackState initialFeedbackState(const SessionData &session, const RouteParams &params) {
    FeedbackState s;
    s.session = session;
    s.typeOptions << qMakePair(QStringLiteral("_init"), QStringLiteral("请选择问题类型"));
    // QVariantMap iterates in key order, so the service's types follow "_init" sorted by key, and
    // a type whose label is not a string is dropped: {"b":"B","a":"A","n":3} gives _init, a, b.
    const QVariantMap types = session.enums.value(QStringLiteral("feedback_type")).toMap();
    for (auto it = types.constBegin(); it != types.constEnd(); ++it)
        if (it.key() != QLatin1String("_init") && it.value().typeId() == QMetaType::QString)
            s.typeOptions << qMakePair(it.key(), it.value().toString());
    const QString wanted = firstParam(params, QStringLiteral("feedback_type"));
    if (!wanted.isEmpty())
        s = _onFeedbackTypeChanged(s, wanted);
    s.contact = Tools::getStringValue(session.user(), {QStringLiteral("last_valid_email")});
    return s;
}

Reducer<FeedbackState> buildFeedbackReducer() {
    return Reducer<FeedbackState>()
        .followSession(&FeedbackState::session)
        .on(FeedbackAction::feedbackTypeChanged, &_onFeedbackTypeChanged)
        .on(FeedbackAction::contentEdited, &_onContentEdited)
        .on(FeedbackAction::contactEdited, &_onContactEdited)
        .on(FeedbackAction::netSubmittingForm, &_onNetSubmittingForm)
        .on(FeedbackAction::netUploadingImage, &_onNetUploadingImage)
        .on(FeedbackAction::setUploadedImage, &_onSetUploadedImage);
}
