#pragma once

#include "common/AppLifecycle.h"

#include <any>
#include <compare>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

/// Identity of an action type: the page's action enum and the value inside it.
struct ActionKey {
    std::type_index enumType = typeid(void);
    int value = 0;
    auto operator<=>(const ActionKey &) const = default;
};

/// A named action with one payload. The name is a value of a page's action enum
/// (`NodeAction::pressItem`), so reducers and effects are looked up by type, never by string.
class Action {
public:
    Action() = default;
    template <class E>
    requires std::is_enum_v<E> Action(E type, std::any payload = {})
        : m_key{typeid(E), static_cast<int>(type)}
        , m_payload(std::move(payload)) {}

    template <class E>
    requires std::is_enum_v<E>
    bool is(E type) const { return m_key == ActionKey{typeid(E), static_cast<int>(type)}; }
    const ActionKey &key() const { return m_key; }

    /// The payload when it has type T, else nullptr.
    template <class T> const T *payload() const { return std::any_cast<T>(&m_payload); }
    bool hasPayload() const { return m_payload.has_value(); }
    const char *payloadTypeName() const { return m_payload.type().name(); }

private:
    ActionKey m_key;
    std::any m_payload;
};

/// The lifecycle of every page reaches its effects as these actions.
enum class Lifecycle { initState, build, reassemble, didChangeAppLifecycleState, dispose };
