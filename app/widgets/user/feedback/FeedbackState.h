#pragma once

#include "session/Session.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QStringList>

/// One screenshot uploaded for the report: the local file shown and the address the service gave.
struct UploadedImage {
    QString file;
    QString url;
    bool operator==(const UploadedImage &) const = default;
};

/// The feedback form: the type, the texts, the uploaded screenshots and what is under way.
struct FeedbackState {
    QList<QPair<QString, QString>> typeOptions; // code → label, "_init" first
    QString feedbackType = QStringLiteral("_init");
    QString content;
    QString contact;
    bool isSubmitting = false;
    bool isUploadingImage = false;
    QList<UploadedImage> uploadedImages;
    QMap<QString, QString> uploadedImageUrlCache; // image key → address, for this visit
    int maxImages = 4;
    SessionData session;
    bool operator==(const FeedbackState &) const = default;
};
