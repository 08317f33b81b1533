#pragma once

#include <string>
#include <string_view>

// The name of one of the engine's event types, as a constant: it passes wherever an event type
// is taken as a string and compares with one, in a few instructions since its length is known.
// Its kind is its number among the engine's names, which an event works out from its type string.
class EventName {
public:
    // Every name there is, in the order of their kinds: no other can be made, so that a name's
    // kind always answers as its string does.
    static const EventName ENGINE_NAMES[7];

    operator std::string() const { return std::string(name); }
    constexpr operator std::string_view() const { return name; }
    constexpr int getKind() const { return kind; }

private:
    constexpr EventName(std::string_view new_name, int new_kind) : name(new_name), kind(new_kind) {}

    std::string_view name;
    int kind;
};

inline constexpr EventName EventName::ENGINE_NAMES[] = {
    {"__undefined__", 0}, {"__step__", 1}, {"__keyboard__", 2}, {"__mouse__", 3},
    {"__collision__", 4}, {"__out__", 5},  {"__view__", 6}};

inline bool operator==(std::string_view type, EventName name) {
    return type == std::string_view(name);
}
inline bool operator==(EventName name, std::string_view type) { return type == name; }
inline bool operator!=(std::string_view type, EventName name) { return !(type == name); }
inline bool operator!=(EventName name, std::string_view type) { return !(type == name); }

inline constexpr EventName UNDEFINED_EVENT = EventName::ENGINE_NAMES[0];
inline constexpr EventName STEP_EVENT = EventName::ENGINE_NAMES[1];
inline constexpr EventName KEYBOARD_EVENT = EventName::ENGINE_NAMES[2];
inline constexpr EventName MOUSE_EVENT = EventName::ENGINE_NAMES[3];
inline constexpr EventName COLLISION_EVENT = EventName::ENGINE_NAMES[4];
inline constexpr EventName OUT_EVENT = EventName::ENGINE_NAMES[5];
inline constexpr EventName VIEW_EVENT = EventName::ENGINE_NAMES[6];

// The base of every event record; receivers tell the kinds apart by the type string alone.
class Event {
public:
    Event();
    virtual ~Event();

    void setType(std::string new_type);
    // The same for one of the engine's names, whose kind is known without a search: every move
    // of a solid object sets up a collision event.
    void setType(EventName name);
    // Handlers compare the type of every event they receive; a reference spares them a copy.
    const std::string& getType() const { return eventType; }
    // Whether the type string is the name's: the same answer as comparing the strings, from the
    // kind worked out whenever the type is set, as the handlers of a crowd ask on every contact.
    bool isKind(EventName name) const { return kind == name.getKind(); }

private:
    std::string eventType;
    int kind;
};
