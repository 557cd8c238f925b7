#pragma once

#include <QString>

#include <algorithm>
#include <cstring>
#include <functional>

/** Takes the text of a builder that works in pieces, one piece at a time, in order. */
using TTextPieceSink = std::function<void(QStringView piece)>;

/**
 * A text built from many small pieces into one buffer: the pieces are copied in place, with no
 * allocation or sharing check per piece, and the buffer doubles when it runs out. Take() hands
 * the text over; the builder is empty afterwards.
 *
 * Built with a sink, the builder instead keeps a buffer of a fixed size and hands what it holds
 * to the sink whenever the buffer is full, so a long text never lies in memory whole; Finish()
 * hands over the rest. A piece never ends between the two halves of a surrogate pair.
 */
class TTextBuilder {
public:
    explicit TTextBuilder(qsizetype reserve = 64) : mText(std::max<qsizetype>(reserve, MinSize), Qt::Uninitialized) {}
    TTextBuilder(qsizetype pieceSize, TTextPieceSink sink)
        : mText(std::max<qsizetype>(pieceSize, MinSize), Qt::Uninitialized), mSink(std::move(sink))
    {
    }

    /** Room for count more characters; the caller writes them and the builder counts them. */
    QChar* Extend(qsizetype count)
    {
        if (mSize + count > mText.size()) MakeRoom(count);
        QChar* at = mText.data() + mSize;
        mSize += count;
        return at;
    }
    TTextBuilder& operator+=(QStringView piece)
    {
        // With a sink a long piece goes through the buffer in parts, so the buffer keeps its size.
        while (mSink && piece.size() > mText.size() - mSize) {
            const qsizetype part = mText.size() - mSize;
            Copy(piece.first(part));
            piece = piece.sliced(part);
            Flush();
        }
        Copy(piece);
        return *this;
    }
    TTextBuilder& operator+=(QChar c)
    {
        *Extend(1) = c;
        return *this;
    }
    TTextBuilder& operator+=(char16_t c) { return *this += QChar(c); }

    /** The characters held, not yet handed over. */
    qsizetype size() const { return mSize; }

    QString Take()
    {
        mText.truncate(mSize);
        mSize = 0;
        return std::move(mText);
    }
    /** With a sink: hands the rest of the text to it. */
    void Finish()
    {
        if (mSize > 0) mSink(QStringView(mText.constData(), mSize));
        mSize = 0;
    }

private:
    static constexpr qsizetype MinSize = 16;

    void Copy(QStringView piece)
    {
        if (piece.isEmpty()) return; // an empty view may have no data to copy from
        std::memcpy(static_cast<void*>(Extend(piece.size())), piece.data(), static_cast<size_t>(piece.size()) * sizeof(QChar));
    }
    void MakeRoom(qsizetype count)
    {
        if (mSink) Flush();
        if (mSize + count > mText.size()) mText.resize(std::max(mText.size() * 2, mSize + count));
    }
    /** Hands what is held to the sink, but for a last high surrogate, which waits for its partner. */
    void Flush()
    {
        const bool keep = mSize > 0 && mText.at(mSize - 1).isHighSurrogate();
        const qsizetype given = keep ? mSize - 1 : mSize;
        if (given > 0) mSink(QStringView(mText.constData(), given));
        if (keep) mText.data()[0] = mText.at(mSize - 1);
        mSize -= given;
    }

    QString mText; // its size is the capacity; the text is the first mSize characters
    qsizetype mSize = 0;
    TTextPieceSink mSink; // empty: the whole text stays
};
