#pragma once

#include "FeedbackState.h"
#include "framework/Action.h"

#include <QStringList>

/// The screenshots after a selection was uploaded, and the cache entries it added.
struct UploadedSelection {
    QList<UploadedImage> images;
    QMap<QString, QString> cacheAdds;
};

enum class FeedbackAction {
    feedbackTypeChanged, // QString: the chosen type code
    contentEdited,       // QString
    contactEdited,       // QString
    submitFormData,      // no payload
    netSubmittingForm,   // bool
    tapSelectImage,      // QStringList: the local files picked in the file chooser
    netUploadingImage,   // bool
    setUploadedImage,    // UploadedSelection
    pressOneImage,       // QString: the image's address
    openOnlineService,   // no payload: "在线客服"
    back,                // no payload
};

struct FeedbackActionCreator {
    static Action feedbackTypeChanged(QString code) { return Action(FeedbackAction::feedbackTypeChanged, std::move(code)); }
    static Action contentEdited(QString text) { return Action(FeedbackAction::contentEdited, std::move(text)); }
    static Action contactEdited(QString text) { return Action(FeedbackAction::contactEdited, std::move(text)); }
    static Action submitFormData() { return Action(FeedbackAction::submitFormData); }
    static Action netSubmittingForm(bool on) { return Action(FeedbackAction::netSubmittingForm, on); }
    static Action tapSelectImage(QStringList files) { return Action(FeedbackAction::tapSelectImage, std::move(files)); }
    static Action netUploadingImage(bool on) { return Action(FeedbackAction::netUploadingImage, on); }
    static Action setUploadedImage(UploadedSelection s) { return Action(FeedbackAction::setUploadedImage, std::move(s)); }
    static Action pressOneImage(QString url) { return Action(FeedbackAction::pressOneImage, std::move(url)); }
    static Action openOnlineService() { return Action(FeedbackAction::openOnlineService); }
    static Action back() { return Action(FeedbackAction::back); }
};
