/*
 * Picks the kernel form at run time; the environment can lower the choice, not raise it.
 */
#include "net/forms.h"

#include <cstdlib>
#include <cstring>

namespace net {

Form WidestForm() {
    Form f = Form::Base;
#if NET_FORMS
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) f = Form::Avx2;
    // All four are needed, because NET_TARGET_AVX512 lets the compiler use each of them.
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl") &&
        __builtin_cpu_supports("avx512bw"))
        f = Form::Avx512;
#endif
    if (const char* given = std::getenv("NET_FORM")) {
        Form most = f;
        if (!std::strcmp(given, "base")) most = Form::Base;
        if (!std::strcmp(given, "avx2")) most = Form::Avx2;
        // With f at Base, "avx2" leaves Base; an unrecognised name keeps most equal to f.
        if (most < f) f = most;
    }
    return f;
}

const char* FormName(Form f) {
    switch (f) {
    case Form::Avx512: return "avx512";
    case Form::Avx2: return "avx2";
    default: return "base";
    }
}

}  // namespace net
