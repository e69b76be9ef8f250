// The forms of the blocked kernels (the tiles of the products and of the
// gradient, the squash and the slope): the same operations lane by lane in
// the same order, on vectors of the width that the instruction set has, so
// every form gives the same bits.
//
//   Base    the base instruction set, 4-lane vectors (two halves each);
//   Avx2    AVX2, 4-lane vectors, weights in panels of 8 columns;
//   Avx512  AVX-512 (F, DQ, VL, BW), 8-lane vectors, panels of 16 columns.
//
// A build with NET_NO_CLONES has the base form alone. The form that runs is
// a value (block::Weights and block::Updater keep theirs): the widest that
// the build has and the processor runs, unless NET_FORM in the environment
// (base, avx2 or avx512) names a narrower one, which is how the forms are
// compared on one machine.
#pragma once
#include <cstdint>

namespace net {

enum class Form : uint8_t { Base, Avx2, Avx512 };

// The widest form this build has and this processor runs, as NET_FORM
// allows; its name.
Form WidestForm();
const char* FormName(Form f);

}  // namespace net

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__) && !defined(NET_NO_CLONES)
#define NET_FORMS 1
#define NET_TARGET_AVX2 __attribute__((target("avx2")))
#define NET_TARGET_AVX512 __attribute__((target("avx2,avx512f,avx512dq,avx512vl,avx512bw")))
#else
#define NET_FORMS 0
#endif

namespace net::forms {

// Body::template Run<L>(args...) in form f, L its lanes: compiled once for
// each instruction set (Body's Run must be inlined, NET_FORM_INLINE, so that
// it takes the instruction set of the form that calls it).
#define NET_FORM_INLINE __attribute__((always_inline)) inline
#define NET_FORM_INLINE_LAMBDA __attribute__((always_inline))

template <class Body, class... A>
auto RunBase(A... a) {
    return Body::template Run<4>(a...);
}
#if NET_FORMS
template <class Body, class... A>
NET_TARGET_AVX2 auto RunAvx2(A... a) {
    return Body::template Run<4>(a...);
}
template <class Body, class... A>
NET_TARGET_AVX512 auto RunAvx512(A... a) {
    return Body::template Run<8>(a...);
}
#endif

template <class Body, class... A>
auto In(Form f, A... a) {
#if NET_FORMS
    if (f == Form::Avx512) return RunAvx512<Body>(a...);
    if (f == Form::Avx2) return RunAvx2<Body>(a...);
#else
    (void)f;
#endif
    return RunBase<Body>(a...);
}

// The lanes of a form's vectors and the columns of its panels of weights.
constexpr int LanesOf(Form f) { return f == Form::Avx512 ? 8 : 4; }
constexpr int PanelWidthOf(Form f) { return 2 * LanesOf(f); }

}  // namespace net::forms
