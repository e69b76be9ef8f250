#include "generator/net_additions.h"

#include "net/real6.h"

namespace net {

void HeaderSingle(double v, uint8_t out[4]) {
    uint8_t r[6];
    real6::ToBytes(real6::Real(v), r);
    real6::RealToSingle(r, out);
}

void MakeNetPrefix(Net4& net, int16_t Size, int16_t Time, Single Characteristic, Single Step) {
    net.Prefix.MapTag = 0;
    net.Prefix.SecondWord = 0;
    const double values[4] = {double(Size), double(Time), double(Characteristic), double(Step)};
    for (int i = 0; i < 4; ++i) HeaderSingle(values[i], net.Prefix.MapHeader + 4 * i);
    net.HeaderSize = 16;
    net.RealSize = 4;
}

void SHM(Net4& net, Single* M, Single A) {
    // The sum of two singles formed in double is exact enough that rounding
    // it to single gives the singly rounded sum.
    for (int k = 0; k < net.SynapsCount; ++k) M[k] = float(double(M[k]) + double(A));
    AddCount(net, 1);
}

}  // namespace net
