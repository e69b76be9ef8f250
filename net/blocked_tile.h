// The register-blocked multiply-add of the blocked kernels.
//
// A tile is M rows by V vectors of L lanes of an output C, held in
// registers while k runs through the terms in increasing order:
//   C[r][c] := P(r, k) * Q(k)[c] + C[r][c],  k = 0 .. K-1,
// a separate multiply and add, as the checked form does them. Every lane
// is a different output, so each output still adds its terms one by one in
// the stated order; the tile only runs M * V * L such sums side by side.
// The source S gives the operands:
//   S::Fresh        C starts at +0 instead of its stored value;
//   s.P(r, k)       the scalar of row r and term k;
//   s.Q(col)        where the tile's columns col .. of Q lie (Columns);
//   s.C(r)          the start of row r of C.
// A source with S::Runs gives its terms in runs instead, each a sequence
// of terms whose scalars and rows of Q lie at a fixed stride one after the
// other (tile::Run, net/blocked.h), and K is not used: s.runs (at least 1),
// s.run[u] (each of at least one term) and s.row, the first row of the
// scalars' vectors that the tile takes.
// Only for inclusion in the kernels' sources, whose functions carry
// NET_LOOP: the tile is inlined into each form of them.
#pragma once
#include <type_traits>

#include "net/blocked.h"

namespace net::block::tile {

// The widest tile: 6 rows by 2 vectors of L lanes (4 in AVX2, 8 in
// AVX-512) fill 12 of the 16 AVX2 registers, leaving room for the two
// vectors of Q, a broadcast and a product (and 12 of the 32 of AVX-512).
constexpr int Rows = PanelRows;

template <int L>
struct LanesOf {
    typedef double type __attribute__((vector_size(8 * L)));
};

#define NET_TILE_INLINE __attribute__((always_inline)) inline
#define NET_TILE_INLINE_LAMBDA __attribute__((always_inline))

// Where the columns of a tile lie in Q: those of term k from at + k * step on.
struct Columns {
    const double* at;
    long step;
};

template <int M, int V, int L, class S>
NET_TILE_INLINE void Tile(const S& s, int K, int col) {
    using W = typename LanesOf<L>::type;
    W acc[M][V];
#pragma GCC unroll 8
    for (int r = 0; r < M; ++r)
#pragma GCC unroll 4
        for (int v = 0; v < V; ++v) {
            if constexpr (S::Fresh) acc[r][v] = W{};  // +0 in every lane
            else __builtin_memcpy(&acc[r][v], s.C(r) + col + v * L, sizeof(W));
        }
    // One term: acc[r] := q * p[r] + acc[r].
    const auto term = [&acc](const double* q, const double* p, auto pick) NET_TILE_INLINE_LAMBDA {
        W qv[V];
#pragma GCC unroll 4
        for (int v = 0; v < V; ++v) __builtin_memcpy(&qv[v], q + v * L, sizeof(W));
#pragma GCC unroll 8
        for (int r = 0; r < M; ++r) {
            const double pr = pick(p, r);
#pragma GCC unroll 4
            for (int v = 0; v < V; ++v) acc[r][v] = qv[v] * pr + acc[r][v];
        }
    };
    if constexpr (S::Runs) {
        // At least one run of at least one term: loops that need not test
        // before their first turn keep the accumulators in registers from
        // the loads of C to its stores (a source without terms made the
        // compiler keep a copy of them on the stack).
        const Run* run = s.run;
        const Run* const end = run + s.runs;
        do {
            const double* p = run->p + s.row;
            const double* q = run->q + col;
            const long step = run->step;
            int j = run->count;
            do {
                term(q, p, [](const double* at, int r) NET_TILE_INLINE_LAMBDA { return at[r]; });
                p -= step;
                q -= step;
            } while (--j > 0);
        } while (++run != end);
    } else {
        const Columns q = s.Q(col);
        for (int k = 0; k < K; ++k)
            term(q.at + k * q.step, nullptr,
                 [&s, k](const double*, int r) NET_TILE_INLINE_LAMBDA { return s.P(r, k); });
    }
#pragma GCC unroll 8
    for (int r = 0; r < M; ++r)
#pragma GCC unroll 4
        for (int v = 0; v < V; ++v) __builtin_memcpy(s.C(r) + col + v * L, &acc[r][v], sizeof(W));
}

// A source of tiles: row r is vector p[r] times matrix q (term k: p[r][k]
// times row k of q, n columns) into c[r], from +0.
struct VectorsTimesMatrix {
    static constexpr bool Fresh = true, Runs = false;
    const double* const* p;
    double* const* c;
    const double* q;
    int n;
    double P(int r, int k) const { return p[r][k]; }
    Columns Q(int col) const { return Columns{q + col, n}; }
    double* C(int r) const { return c[r]; }
};

// The same with the matrix in panels of Wide columns (tile::Panels), from
// its row `from` on: term k is p[r][k] times row from + k.
template <int Wide>
struct VectorsTimesPanelsOf {
    static constexpr bool Fresh = true, Runs = false;
    const double* const* p;
    double* const* c;
    const double* panels;
    int n, from;
    double P(int r, int k) const { return p[r][k]; }
    Columns Q(int col) const {
        const ColumnPanel at = PanelOf(n, col, Wide);
        return Columns{panels + at.first * n + from * at.width + (col - at.first), at.width};
    }
    double* C(int r) const { return c[r]; }
};
using VectorsTimesPanels = VectorsTimesPanelsOf<Width>;

// The tiles of the columns 0 .. width-1 in vectors of L lanes, as the
// panels of 2 L columns lie (PanelOf): tiles of 2 L columns, then at most
// one of L and (L = 8) one of 4, and one of the last 1 to 3. at(Shape<V,
// L>{}, col) runs the tile of V vectors of L lanes from column col.
template <int V, int L>
struct Shape {};

template <int L = 4, class F>
NET_TILE_INLINE void EachTile(int width, F&& at) {
    int col = 0;
    for (; col + 2 * L <= width; col += 2 * L) at(Shape<2, L>{}, col);
    if constexpr (L == 8) {
        if (col + 8 <= width) {
            at(Shape<1, 8>{}, col);
            col += 8;
        }
    }
    if (col + 4 <= width) {
        at(Shape<1, 4>{}, col);
        col += 4;
    }
    switch (width - col) {
    case 3: at(Shape<3, 1>{}, col); break;
    case 2: at(Shape<2, 1>{}, col); break;
    case 1: at(Shape<1, 1>{}, col); break;
    default: break;
    }
}

// f(std::integral_constant<int, m>{}) for m = 1 .. Rows.
template <class F>
NET_TILE_INLINE void WithRows(int m, F&& f) {
    switch (m) {
    case 6: f(std::integral_constant<int, 6>{}); break;
    case 5: f(std::integral_constant<int, 5>{}); break;
    case 4: f(std::integral_constant<int, 4>{}); break;
    case 3: f(std::integral_constant<int, 3>{}); break;
    case 2: f(std::integral_constant<int, 2>{}); break;
    case 1: f(std::integral_constant<int, 1>{}); break;
    default: break;
    }
}

// Rows 0 .. m-1 (m <= Rows) of the columns 0 .. width-1, in vectors of L
// lanes.
template <int L = 4, class S>
NET_TILE_INLINE void Panel(const S& s, int m, int K, int width) {
    WithRows(m, [&](auto rows) NET_TILE_INLINE_LAMBDA {
        EachTile<L>(width, [&]<int V, int Lanes>(Shape<V, Lanes>, int col)
                               NET_TILE_INLINE_LAMBDA { Tile<decltype(rows)::value, V, Lanes>(s, K, col); });
    });
}

// Rows 0 .. Rows-1 of a and 0 .. mb-1 (mb <= Rows) of b, of the columns
// 0 .. width-1: each panel of columns goes through the tiles of both, one
// after the other, so that the second finds its part of Q in the first
// level cache.
template <int L = 4, class S>
NET_TILE_INLINE void TwoPanels(const S& a, const S& b, int mb, int K, int width) {
    WithRows(mb, [&](auto rows) NET_TILE_INLINE_LAMBDA {
        EachTile<L>(width, [&]<int V, int Lanes>(Shape<V, Lanes>, int col) NET_TILE_INLINE_LAMBDA {
            Tile<Rows, V, Lanes>(a, K, col);
            Tile<decltype(rows)::value, V, Lanes>(b, K, col);
        });
    });
}

#undef NET_TILE_INLINE
#undef NET_TILE_INLINE_LAMBDA

}  // namespace net::block::tile
