/*
 * Derives ordered views of a recording page's actions and logs every key a real page dispatches.
 */
#include "support/Recording.h"

QList<bool> RecordingPage::switching() const {
    QList<bool> out;
    // Starting from false, sessions marked false, true, true, false yield true, false.
    bool last = false;
    for (const SessionData &s : sessions()) {
        if (s.switching != last)
            out << s.switching;
        last = s.switching;
    }
    return out;
}

QList<SessionData> RecordingPage::sessions() const {
    QList<SessionData> out;
    for (const Action &a : actions)
        if (const SessionData *s = a.payload<SessionData>(); s && a.is(SessionAction::changed))
            out << *s;
    return out;
}

ActionLog::ActionLog(PageBase *page) {
    connect(page, &PageBase::actionDispatched, this, [this](const ActionKey &key) { keys.push_back(key); });
}
