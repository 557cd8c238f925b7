#pragma once

#include <QPoint>
#include <QRect>
#include <algorithm>

/** A point with 32-bit integer coordinates, as the drawing code passes them around. */
struct TPoint {
    int x = 0;
    int y = 0;
    constexpr TPoint() = default;
    constexpr TPoint(int ax, int ay) : x(ax), y(ay) {}
    friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
    QPoint toQPoint() const { return QPoint(x, y); }
};

/**
 * A rectangle with Win32 meaning: Left and Top are inside, Right and Bottom are the first
 * column and row outside. QRect (whose right() is inclusive) appears only at the Qt boundary.
 */
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    constexpr TRect() = default;
    constexpr TRect(int l, int t, int r, int b) : Left(l), Top(t), Right(r), Bottom(b) {}
    friend constexpr bool operator==(const TRect&, const TRect&) = default;

    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    /** Win32 IsRectEmpty: no area, also when the corners are reversed. */
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    /** Win32 PtInRect: left and top edges inside, right and bottom outside. */
    constexpr bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
    constexpr bool Contains(TPoint p) const { return Contains(p.x, p.y); }
    constexpr void Offset(int dx, int dy) { Left += dx; Right += dx; Top += dy; Bottom += dy; }
    constexpr void Inflate(int dx, int dy) { Left -= dx; Right += dx; Top -= dy; Bottom += dy; }
    constexpr TRect Offsetted(int dx, int dy) const { TRect r = *this; r.Offset(dx, dy); return r; }
    constexpr TRect Inflated(int dx, int dy) const { TRect r = *this; r.Inflate(dx, dy); return r; }

    /** Win32 IntersectRect: the common part, or all zero when there is none. */
    static constexpr TRect Intersect(const TRect& a, const TRect& b)
    {
        TRect r(std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                std::min(a.Bottom, b.Bottom));
        return r.IsEmpty() ? TRect() : r;
    }
    /** Win32 UnionRect: an empty rectangle does not count; two empty ones give all zero. */
    static constexpr TRect Union(const TRect& a, const TRect& b)
    {
        if (a.IsEmpty()) return b.IsEmpty() ? TRect() : b;
        if (b.IsEmpty()) return a;
        return TRect(std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                     std::max(a.Bottom, b.Bottom));
    }
    /** Win32 IntersectRect as a test. */
    static constexpr bool Intersects(const TRect& a, const TRect& b) { return !Intersect(a, b).IsEmpty(); }

    QRect toQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
    static TRect fromQRect(const QRect& q) { return TRect(q.left(), q.top(), q.left() + q.width(), q.top() + q.height()); }
};

inline constexpr TRect Rect(int l, int t, int r, int b) { return TRect(l, t, r, b); }
inline constexpr TPoint Point(int x, int y) { return TPoint(x, y); }
