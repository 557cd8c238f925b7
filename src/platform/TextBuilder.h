#pragma once

#include <QString>

#include <algorithm>
#include <cstring>

/**
 * A text built from many small pieces into one buffer: the pieces are copied in place, with no
 * allocation or sharing check per piece, and the buffer doubles when it runs out. Take() hands
 * the text over; the builder is empty afterwards.
 */
class TTextBuilder {
public:
    explicit TTextBuilder(qsizetype reserve = 64) : mText(std::max<qsizetype>(reserve, 16), Qt::Uninitialized) {}

    /** Room for count more characters; the caller writes them and the builder counts them. */
    QChar* Extend(qsizetype count)
    {
        if (mSize + count > mText.size()) mText.resize(std::max(mText.size() * 2, mSize + count));
        QChar* at = mText.data() + mSize;
        mSize += count;
        return at;
    }
    TTextBuilder& operator+=(QStringView piece)
    {
        if (piece.isEmpty()) return *this; // an empty view may have no data to copy from
        std::memcpy(static_cast<void*>(Extend(piece.size())), piece.data(), static_cast<size_t>(piece.size()) * sizeof(QChar));
        return *this;
    }
    TTextBuilder& operator+=(QChar c)
    {
        *Extend(1) = c;
        return *this;
    }
    TTextBuilder& operator+=(char16_t c) { return *this += QChar(c); }

    qsizetype size() const { return mSize; }
    /** The character at index (below size()), to rewrite what was just put. */
    QChar& operator[](qsizetype index) { return mText.data()[index]; }

    QString Take()
    {
        mText.truncate(mSize);
        mSize = 0;
        return std::move(mText);
    }

private:
    QString mText; // its size is the capacity; the text is the first mSize characters
    qsizetype mSize = 0;
};
