/*
 * Runs the feedback form's side effects: validating and sending the report, uploading picked
 * screenshots, and opening the online service. Picked files are each converted to a scaled JPEG
 * and uploaded one at a time. Their addresses are cached under a key made from path, size and
 * modification time, so picking the same file again skips the upload. Both coroutines check
 * ctx.alive() after every await before touching state or navigation, since the page can close
 * while a request is pending. FeedbackRules holds the checks and image rules, and they need no
 * context.
 */
#include "FeedbackEffect.h"

#include "FeedbackAction.h"
#include "api/FeedbackCalls.h"
#include "common/Env.h"
#include "common/Logger.h"
#include "common/Tools.h"
#include "common/Validator.h"
#include "platform/UiServices.h"
#include "session/Session.h"
#include "widgets/user/shared/UserNav.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

namespace {

using Ctx = Context<FeedbackState>;

Logger &log() {
    return Logger::of(QStringLiteral("/user/feedback/effect"));
}

// The state is copied once, so the report holds the form as it was when submit was pressed, even
// if it is edited during the request.
QCoro::Task<> submit(Ctx ctx) {
    const FeedbackState s = ctx.state();
    FeedbackCalls::Report report{.type = s.feedbackType, .content = s.content, .contact = s.contact.trimmed()};
    for (const UploadedImage &image : s.uploadedImages)
        report.imageUrls << image.url;
    Api *api = ctx.env().api;
    // Without an Api, this returns before the submitting flag is set, so the form is never left
    // stuck in the submitting state.
    if (!api)
        co_return;
    ctx.dispatch(FeedbackActionCreator::netSubmittingForm(true));
    auto request = FeedbackCalls::submit(*api, report);
    const std::optional<FeedbackCalls::Receipt> receipt = co_await request;
    if (!ctx.alive())
        co_return;
    ctx.dispatch(FeedbackActionCreator::netSubmittingForm(false));
    if (!receipt) {
        log().log(QStringLiteral("_onSubmitFormData, 接口返回异常，跳过."));
        co_return;
    }
    // An unread count in the receipt updates the session; an empty newest value is passed as a
    // null QVariant.
    if (receipt->unread)
        if (Session *session = ctx.env().session)
            session->setUnread(*receipt->unread, receipt->newest.isEmpty() ? QVariant() : QVariant(receipt->newest));
    DialogService *dialogs = ctx.env().dialogs;
    if (!dialogs)
        co_return;
    DialogSpec spec;
    spec.header = DialogSpec::Header::success;
    spec.title = QStringLiteral("反馈已提交");
    spec.body = receipt->message;
    spec.yesText = QStringLiteral("返回");
    spec.entry = DialogSpec::Entry::fromBottom;
    auto open = dialogs->open(spec);
    // Waits for the dialog to be dismissed, then goes back only if the page still exists.
    co_await open;
    if (ctx.alive())
        UserNav::back(ctx);
}

bool _onSubmitFormData(const Ctx &ctx) {
    log().log(QStringLiteral("_onSubmitFormData"));
    const FeedbackState s = ctx.state();
    // Sending while screenshots are still uploading would drop them, so the submit is refused with
    // a toast.
    if (s.isUploadingImage) {
        Tools::showToast(ctx.env().toast, QStringLiteral("图片上传中，请稍后提交"));
        log().log(QStringLiteral("_onSubmitFormData, 正在上传图片，跳过."));
        return true;
    }
    // A second press during a submission is ignored silently.
    if (s.isSubmitting)
        return true;
    // The description and e-mail are the user's: the log names the type and the sizes only.
    log().log(QStringLiteral("_onSubmitFormData, 参数: type %1, %2 characters, %3 images")
                  .arg(s.feedbackType)
                  .arg(s.content.size())
                  .arg(s.uploadedImages.size()));
    if (const QString problem = FeedbackRules::check(s); !problem.isEmpty()) {
        Tools::showToast(ctx.env().toast, problem);
        log().log(QStringLiteral("_onSubmitFormData, 表单校验不通过，跳过."));
        return true;
    }
    ctx.spawn(submit(ctx));
    return true;
}

// An empty string means failure: either the file could not be made into a JPEG or there is no Api.
// The upload is named after the file's base name with a .jpg ending.
QCoro::Task<QString> uploadOne(Api *api, QString file) {
    const std::optional<QByteArray> jpeg = FeedbackRules::jpegOf(file);
    if (!jpeg || !api)
        co_return QString();
    auto upload = FeedbackCalls::uploadImage(*api, *jpeg, QFileInfo(file).completeBaseName() + QStringLiteral(".jpg"));
    co_return co_await upload;
}

QCoro::Task<> selectImages(Ctx ctx, QStringList files) {
    const FeedbackState start = ctx.state();
    // This choice is fixed when the selection starts, and the final dispatch below depends on it.
    const bool firstSelection = start.uploadedImages.isEmpty();
    UploadedSelection selection;
    ctx.dispatch(FeedbackActionCreator::netUploadingImage(true));
    // Only the first maxImages files are taken; any extra ones picked are ignored.
    for (const QString &file : files.mid(0, start.maxImages)) {
        const QString key = FeedbackRules::imageKey(file);
        QString url = start.uploadedImageUrlCache.value(key);
        if (!url.isEmpty()) {
            log().log(QStringLiteral("_onTapSelectImage, 已上传过，直接使用url"));
        } else if (!key.isEmpty()) {
            auto upload = uploadOne(ctx.env().api, file);
            url = co_await upload;
            if (!ctx.alive())
                co_return;
        }
        if (url.isEmpty()) {
            log().log(QStringLiteral("_onTapSelectImage, url为null，跳过一个上传."));
            Tools::showToast(ctx.env().toast, QStringLiteral("图片上传失败: ") + QFileInfo(file).fileName());
            continue;
        }
        log().log(QStringLiteral("_onTapSelectImage, 完成一个上传."));
        selection.images << UploadedImage{.file = file, .url = url};
        // Cached addresses are added again too, so each selection carries every key it used.
        selection.cacheAdds.insert(key, url);
        // A first selection shows its pictures one by one; a later one replaces the row at the end.
        if (firstSelection)
            ctx.dispatch(FeedbackActionCreator::setUploadedImage(selection));
    }
    ctx.dispatch(FeedbackActionCreator::netUploadingImage(false));
    // A first selection has already shown each success as it happened, and needs a final dispatch
    // only if nothing succeeded.
    if (!firstSelection || selection.images.isEmpty())
        ctx.dispatch(FeedbackActionCreator::setUploadedImage(selection));
    log().log(QStringLiteral("_onTapSelectImage, 所有已完成。"));
}

bool _onTapSelectImage(const QStringList &files, const Ctx &ctx) {
    log().log(QStringLiteral("_onTapSelectImage"));
    // A new pick while uploading is ignored, so two selections never interleave their dispatches.
    if (ctx.state().isUploadingImage) {
        log().log(QStringLiteral("_onTapSelectImage, 正在上传图片，跳过."));
        return true;
    }
    if (files.isEmpty()) {
        log().log(QStringLiteral("_onTapSelectImage none, return."));
        return true;
    }
    ctx.spawn(selectImages(ctx, files));
    return true;
}

bool _onPressOneImage(const QString &url, const Ctx &) {
    log().log(QStringLiteral("_onPressOneImage, 位置: ") + url);
    return true;
}

bool _onOpenOnlineService(const Ctx &ctx) {
    // The address comes from the session's page links under "cs".
    const QString address = Tools::getStringValue(ctx.state().session.pageLinks, {QStringLiteral("cs")});
    if (Navigator *nav = ctx.env().navigator)
        ctx.spawn(nav->openWebview(address, QStringLiteral("在线客服")));
    return true;
}

} // namespace

namespace FeedbackRules {

// The type code "_init" counts as no type chosen. Length is counted in QString units. The e-mail
// is optional, so a blank or whitespace-only contact passes.
QString check(const FeedbackState &s) {
    if (s.feedbackType == QLatin1String("_init"))
        return QStringLiteral("请选择问题类型");
    if (s.content.size() > maxContentLength)
        return QStringLiteral("反馈内容 300 字以内");
    const QString contact = s.contact.trimmed();
    if (!contact.isEmpty() && !Validator::email(contact))
        return QStringLiteral("请输入正确的邮箱地址");
    return {};
}

// Example: 3000×2000 gives 1000×666 (2000·1000/3000 truncated), and 1200×4000 gives 300×1000. The
// products are taken in qint64 so very large sides cannot overflow int.
QSize scaledSize(QSize original) {
    const int w = original.width(), h = original.height();
    if (w <= maxImageSide && h <= maxImageSide)
        return original;
    if (w >= h)
        return {maxImageSide, int(qint64(h) * maxImageSide / w)};
    return {int(qint64(w) * maxImageSide / h), maxImageSide};
}

std::optional<QByteArray> jpegOf(const QString &file) {
    const QFileInfo info(file);
    // Empty files and files over maxImageFileBytes are refused from file metadata, before any
    // decoding.
    if (!info.isFile() || info.size() <= 0 || info.size() > maxImageFileBytes)
        return std::nullopt;
    QImageReader reader(file);
    // Applies the orientation stored in the file, so a rotated photo is sent upright.
    reader.setAutoTransform(true);
    // The size comes from the image header, without decoding the pixels.
    const QSize size = reader.size();
    // A picture that claims more pixels than any screenshot is not decoded at all.
    if (!size.isValid() || qint64(size.width()) * size.height() > 100'000'000)
        return std::nullopt;
    // The reader decodes directly at the target size rather than decoding at full size and scaling
    // afterwards.
    reader.setScaledSize(scaledSize(size));
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG has no alpha, so the image is converted to RGB32 first; a failed encode yields no
    // result.
    if (!image.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", jpegQuality))
        return std::nullopt;
    return bytes;
}

QString imageKey(const QString &file) {
    const QFileInfo info(file);
    if (!info.isFile())
        return {};
    // Any change to the file's size or modification time gives a new key, so an edited file is
    // uploaded again instead of reusing a stale address.
    const QString identity = info.absoluteFilePath() + QLatin1Char('\n') + QString::number(info.size()) +
                             QLatin1Char('\n') + QString::number(info.lastModified().toMSecsSinceEpoch());
    return QString::fromLatin1(QCryptographicHash::hash(identity.toUtf8(), QCryptographicHash::Md5).toHex());
}

} // namespace FeedbackRules

Effect<FeedbackState> buildFeedbackEffect() {
    return Effect<FeedbackState>()
        .on(FeedbackAction::submitFormData, &_onSubmitFormData)
        .on(FeedbackAction::tapSelectImage, &_onTapSelectImage)
        .on(FeedbackAction::pressOneImage, &_onPressOneImage)
        .on(FeedbackAction::openOnlineService, &_onOpenOnlineService)
        .on(FeedbackAction::back, &UserNav::back<FeedbackState>);
}
