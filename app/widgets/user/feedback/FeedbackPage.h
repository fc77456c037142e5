/*
 * Declares the feedback page and its QML store. Every property except maxImages and the invokables
 * notifies on the store's changed signal, so QML re-reads them after each state change. Every
 * invokable only dispatches, leaving validation and uploads to the effect.
 */
#pragma once

#include "FeedbackState.h"
#include "framework/Page.h"
#include "framework/PageStore.h"
#include "routers/Router.h"

#include <QUrl>
#include <QtQml/qqmlregistration.h>

class FeedbackStore;

/// The feedback form ("/user/feedback?feedback_type=", "问题反馈"): type, description, e-mail and
/// up to four screenshots chosen with the desktop's file chooser.
class UserFeedbackPage : public Page<FeedbackState> {
public:
    using Store = FeedbackStore;
    // The QML file loaded for this page.
    static constexpr const char *view = "qrc:/Pomarel/User/FeedbackView.qml";
    UserFeedbackPage(const Env &env, const RouteParams &params);
};

/// What FeedbackView.qml binds to.
class FeedbackStore : public StoreOf<UserFeedbackPage> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made with its page")
    Q_PROPERTY(QStringList typeLabels READ typeLabels NOTIFY changed)
    Q_PROPERTY(int typeIndex READ typeIndex NOTIFY changed)
    Q_PROPERTY(QString content READ content NOTIFY changed)
    Q_PROPERTY(QString contact READ contact NOTIFY changed)
    Q_PROPERTY(bool isSubmitting READ isSubmitting NOTIFY changed)
    Q_PROPERTY(bool isUploadingImage READ isUploadingImage NOTIFY changed)
    Q_PROPERTY(QVariantList images READ images NOTIFY changed)
    Q_PROPERTY(QString addBoxText READ addBoxText NOTIFY changed)
    Q_PROPERTY(int maxImages READ maxImages CONSTANT)
    Q_PROPERTY(bool onlineServiceVisible READ onlineServiceVisible NOTIFY changed)
    Q_PROPERTY(QString ruleText READ ruleText NOTIFY changed)
public:
    using StoreOf::StoreOf;
    // Labels in the same order as state().typeOptions, so a combo box index maps back to a type
    // code.
    QStringList typeLabels() const;
    // Index of the current type in typeLabels, or 0 when no option matches.
    int typeIndex() const;
    QString content() const { return state().content; }
    QString contact() const { return state().contact; }
    bool isSubmitting() const { return state().isSubmitting; }
    bool isUploadingImage() const { return state().isUploadingImage; }
    /// [{file (a file: address), url}].
    QVariantList images() const;
    /// "" for the plus sign; "最多4张\n点击重选" once four are held.
    QString addBoxText() const;
    // Fixed for the page's lifetime, so it is exposed as a constant property.
    int maxImages() const { return state().maxImages; }
    bool onlineServiceVisible() const;
    QString ruleText() const;

    // The index refers to typeLabels; an out-of-range index is dropped.
    Q_INVOKABLE void chooseType(int index);
    Q_INVOKABLE void editContent(const QString &text);
    Q_INVOKABLE void editContact(const QString &text);
    // Validation happens in the effect, so this can be called whenever the form is filled in.
    Q_INVOKABLE void submit();
    /// The files the file chooser returned.
    Q_INVOKABLE void imagesPicked(const QList<QUrl> &files);
    // The argument is an uploaded image's address, as given in images().
    Q_INVOKABLE void pressImage(const QString &url);
    Q_INVOKABLE void openOnlineService();
    Q_INVOKABLE void back();
};
