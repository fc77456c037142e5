#pragma once

#include <QStringList>
#include <QVariantMap>
#include <optional>

/// The shape of a global data body (the answer of "/user/app" and of the calls that answer with the
/// same data): the type each section must have before it may replace what the client holds, and how
/// many nodes the client takes from one body.
namespace GlobalBody {

/// Nodes taken from one body, counted over the groups in order; the rest are left out. A service
/// publishes tens to hundreds of nodes; this leaves ample room while the node list, the tray and
/// the stored data stay small.
constexpr qsizetype maxNodes = 5000;

/// A body read for applying.
struct Checked {
    qint64 code = 0;            // the envelope's code (an integer in `body` too)
    QVariantMap body;           // with code 0: every section sent has its type
    QStringList keptSections;   // sections of the wrong type, taken from the last applied body
    qsizetype droppedNodes = 0; // nodes past maxNodes, left out

    /// The body differs from the text it was read from in more than the code's spelling.
    bool changed() const { return !keptSections.isEmpty() || droppedNodes > 0; }
};

/// None when the body cannot be global data at all: its code cannot be read (Envelope::code), or the
/// code is 0 and `data` is not an object. Otherwise the body with an integer code and, for code 0,
/// each section of the wrong type replaced by the same section of `last` (the body applied before;
/// absent there, absent here) and the node groups cut to maxNodes nodes. A body with another code
/// is never applied, so its sections stay as they came.
std::optional<Checked> check(const QVariantMap &body, const QVariantMap &last);

/// Whether an answer can stand as global data (check gives a body), without building one.
bool usable(const QVariantMap &envelope);

} // namespace GlobalBody
