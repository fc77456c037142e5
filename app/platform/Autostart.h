#pragma once

/// Starting the program when the user logs in to the desktop.
class Autostart {
public:
    virtual ~Autostart() = default;
    /// Whether the desktop will start the program at login: the entry is present and not switched
    /// off. This reads the desktop's own state, so an entry the user removed reads as off.
    virtual bool isEnabled() const = 0;
    /// Writes (`on`) or removes the entry, which starts the program hidden in the tray. False when
    /// the entry could not be written or removed; the state is then unchanged.
    virtual bool setEnabled(bool on) = 0;
};
