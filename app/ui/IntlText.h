#pragma once

#include "common/Kplatform.h"

#include <QString>

/// Words that differ by platform.
namespace IntlText {
/// The verb for pressing: "轻触" on phones, "点击" elsewhere.
QString tapOrClick(Kplatform::Os os = Kplatform::current());
} // namespace IntlText
