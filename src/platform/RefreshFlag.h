#pragma once

#include <cstdint>

/**
 * A refresh request read and set as a bool, which also counts how often it was raised: a view
 * that notes the count when it draws can tell later whether anything asked for a refresh since.
 */
class TRefreshFlag {
public:
    TRefreshFlag(bool value = false) : mValue(value) {}

    operator bool() const { return mValue; }

    /** Raising counts as a change to show; lowering does not. */
    TRefreshFlag& operator=(bool value)
    {
        if (value) ++mRaises;
        mValue = value;
        return *this;
    }

    /** Raises the flag for the side views only, as a request that changes nothing drawn on a sheet. */
    void RaiseForSideViews() { mValue = true; }

    /** How often the flag was raised as a change (RaiseForSideViews not counted). */
    std::uint64_t Raises() const { return mRaises; }

private:
    bool mValue;
    std::uint64_t mRaises = 0;
};
