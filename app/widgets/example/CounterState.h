#pragma once

#include <QString>

/// State of the example page. Copied on change, compared to decide whether the view redraws.
struct CounterState {
    int count = 0;
    bool isSaving = false;
    QString savedText;
    bool operator==(const CounterState &) const = default;
};
