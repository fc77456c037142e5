// The headers nearly every translation unit of App parses; compiled once per target.
#pragma once
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QCoro/QCoroTask>
#include <functional>
#include <map>
#include <memory>
#include <vector>
