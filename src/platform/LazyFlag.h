#pragma once

#include <functional>
#include <utility>

/**
 * A yes-or-no fact about the system that is costly to find out (the printer list, say), read as
 * a bool. A probe given beforehand runs at the first reading, once; assigning a value fixes the
 * answer without probing. Without a probe the flag is a plain bool.
 */
class TLazyFlag {
public:
    TLazyFlag(bool value = false) : mValue(value) {}

    /** The probe runs at the first reading from now on; it replaces the value held. */
    void SetProbe(std::function<bool()> probe) { mProbe = std::move(probe); }
    /** True while a probe waits for the first reading. */
    bool Pending() const { return static_cast<bool>(mProbe); }

    operator bool() const
    {
        if (mProbe) {
            // Taken out first, so that a probe that reads the flag itself meets the old value.
            const std::function<bool()> probe = std::move(mProbe);
            mProbe = nullptr;
            mValue = probe();
        }
        return mValue;
    }

    TLazyFlag& operator=(bool value)
    {
        mProbe = nullptr;
        mValue = value;
        return *this;
    }

private:
    mutable bool mValue;
    mutable std::function<bool()> mProbe;
};
