/*
 * Emits changed only when the snapshot differs; px scales by width÷750, so width 375 gives px(100)
 * = 50.
 */
#include "ui/Adapt.h"

Adapt::Adapt(QObject *parent)
    : QObject(parent) {}

void Adapt::update(const MediaSnapshot &snapshot) {
    if (snapshot == m_snapshot)
        return;
    m_snapshot = snapshot;
    emit changed();
}

double Adapt::px(double n) const {
    return n * m_snapshot.width / designWidth;
}

double Adapt::p(double x) const {
    return x * px(designWidth);
}
