// Maps: read, made, saved and answering as Teacher's net.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <type_traits>

#include "generator/answers.h"
#include "generator/creation.h"
#include "generator/gener_texts.h"
#include "net/net.h"
#include "python/edge.h"
#include "python/objects.h"

namespace pyteacher {

namespace {

// The weights are handed to NumPy as doubles, which is what a RealType holds.
static_assert(sizeof(net::RealType) == sizeof(double) && std::is_standard_layout_v<net::RealType>);

// A loaded map that belongs to no file of the caller's: saved only where
// the caller says.
std::unique_ptr<Map> Unbound(std::unique_ptr<Map> m) {
    // Make and FromBytes load from a scratch directory that is removed when they return, so a name
    // kept here would lead to a file that no longer exists.
    m->net->fNet.Name.clear();
    m->net->NetName.clear();
    m->net->LongMapFile.clear();
    return m;
}

// An answer of Mapsmith's dialog typed as the shortest text of v, read as
// its prompt reads it.
float Single(double v, const char* what, bool (*accepted)(float), const char* rule) {
    char text[64];
    // to_chars gives the shortest text that reads back as the same double, so 0.1 is parsed from
    // "0.1" and not from a long expansion. That text needs at most 24 characters, so the buffer
    // cannot run out and r.ec goes untested.
    const auto r = std::to_chars(text, text + sizeof text, v);
    float f = 0;
    if (!mapsmith::ReadSingle(std::string(text, r.ptr), f) || !accepted(f))
        throw py::value_error(std::string(what) + " " + std::string(text, r.ptr) + ": Mapsmith accepts " + rule);
    return f;
}

bool LowAccepted(float v) { return mapsmith::LowAccepted(v); }

}  // namespace

net::RealType RealOf(double v, const char* what) {
    // NaN would fail the range test below too, but with a message about size, so it is caught
    // first. That test is written as a negated <= and also refuses both infinities.
    if (std::isnan(v)) throw py::value_error(std::string(what) + " holds NaN; a net takes numbers only");
    if (!(std::fabs(v) <= real6::MaxValue))
        throw py::value_error(std::string(what) + " holds " + std::to_string(v) +
                              ", beyond the largest real of Teacher's net (1.7e38)");
    return net::RealType(v);
}

std::unique_ptr<Map> Map::Load(const std::string& path) {
    auto m = std::make_unique<Map>();
    const net::Error e = net::BUILDNET(*m->net, path);
    // Success is judged by the weight block: e is raised only when X is null, and an e that comes
    // with a filled X is passed over.
    if (!m->net->X) Raise(e, "the map was not read");
    return m;
}

std::unique_ptr<Map> Map::Make(int size, int time, double characteristic, double low, double high, long start) {
    mapsmith::NetParams P;
    // Clamped before it is narrowed: 65538 cast straight to int16_t would wrap to 2 and be
    // accepted, while clamped to 100 it is refused. Once the test has passed, the plain casts
    // below lose nothing. The time is treated alike.
    if (!mapsmith::SizeAccepted(int16_t(std::clamp(size, -1, 100))))
        throw py::value_error("size " + std::to_string(size) + ": Mapsmith accepts a whole number 2 .. 64");
    if (!mapsmith::TimeAccepted(int16_t(std::clamp(time, -1, 100))))
        throw py::value_error("time " + std::to_string(time) + ": Mapsmith accepts a whole number 1 .. 10");
    if (start < 0 || start > 1000000) throw py::value_error("start " + std::to_string(start) + ": 0 .. 1000000");
    P.Size = int16_t(size);
    P.Time = int16_t(time);
    P.Char = Single(characteristic, "characteristic", mapsmith::CharAccepted,
                    "a real above 0, at least 2^-126 and below 2^127");
    P.Low = Single(low, "low", LowAccepted, "a real, -1 <= low < 1");
    // Any float passes here because the rule for high depends on low; HighAccepted tests the pair
    // once both are rounded to float.
    P.High = Single(
        high, "high", [](float) { return true; }, "a real, low < high <= 1");
    if (!mapsmith::HighAccepted(P.Low, P.High))
        throw py::value_error("high " + std::to_string(high) + ": Mapsmith accepts a real, low < high <= 1");
    const ScratchDir dir;
    const std::string path = dir.File("new.map");
    if (const net::Error e = mapsmith::MakeMap(P, uint32_t(start), path)) Raise(e, "the map was not made");
    // The map is read in full before dir goes out of scope and takes the file with it.
    return Unbound(Load(path));
}

std::unique_ptr<Map> Map::FromBytes(const std::string& bytes) {
    const ScratchDir dir;
    const std::string path = dir.File("map.map");
    WriteFile(path, bytes);
    return Unbound(Load(path));
}

std::string Map::Bytes() {
    // Held until the file is read back, so no other call that takes the same flag changes the net
    // halfway through the save.
    const Busy hold(busy, "the map");
    const ScratchDir dir;
    const std::string path = dir.File("map.map");
    if (const net::Error e = net::SAVENET(*net, net::NetSaveFile{path})) Raise(e, "the map was not written");
    return ReadFile(path);
}

void Map::Save(const std::string& path) {
    const Busy hold(busy, "the map");
    if (const net::Error e = net::SAVENET(*net, net::NetSaveFile{path})) Raise(e, "the map was not saved");
}

py::array Map::Weights(py::object self) {
    const ssize_t n = net->Size;
    // A view on the net's own memory, not a copy. The strides are in bytes, so with Size 3 a row
    // starts every 24 bytes and a weight every 8. Passing self as the base keeps the Map alive as
    // long as the array is.
    py::array_t<double> view({n, n}, {n * ssize_t(sizeof(double)), ssize_t(sizeof(double))},
                             reinterpret_cast<const double*>(net->X), self);
    // With a base that is not itself an array, pybind11 makes the view writable, so the flag is
    // cleared by hand.
    view.attr("setflags")(py::arg("write") = false);
    return view;
}

py::array Map::Answer(py::array_t<double, py::array::c_style | py::array::forcecast> entries) {
    const Busy hold(busy, "the map");
    if (entries.ndim() != 1 && entries.ndim() != 2)
        throw py::value_error("entries: expected one entry vector or an array of them (n x k), not " +
                              std::to_string(entries.ndim()) + " dimensions");
    net::Net6& n = *net;
    const ssize_t k = entries.shape(entries.ndim() - 1), rows = entries.ndim() == 2 ? entries.shape(0) : 1;
    if (k > n.Size)
        throw py::value_error("entries: " + std::to_string(k) + " entries a vector, more than the net's " +
                              std::to_string(n.Size) + " neurons");
    std::vector<net::RealType> in(size_t(rows * k));
    const double* data = entries.data();
    // Checked and copied while the GIL is still held, so a bad value throws before the net is
    // touched and the walk below does not read the caller's array.
    for (size_t i = 0; i < in.size(); ++i) in[i] = RealOf(data[i], "entries");
    py::array_t<double> out(std::vector<ssize_t>{rows, 2});
    double* o = out.mutable_data();
    {
        py::gil_scoped_release free;
        // Kept and put back after the last row, so that asking for answers leaves the counter that
        // the count property shows as it was.
        const int32_t count = n.Count;
        std::vector<net::RealType> input(size_t(n.Size));
        for (ssize_t r = 0; r < rows; ++r) {
            std::fill(input.begin(), input.end(), net::RealType(0));
            // Inputs from k on stay 0: with k 3 and Size 5 a row goes in as e0, e1, e2, 0, 0.
            std::copy(in.begin() + r * k, in.begin() + (r + 1) * k, input.begin());
            net::Forw(n, n.SV, input.data());
            // The state after the last time step. With Size 8 the answer is at indices 6 and 7, x
            // from the former and y from the latter.
            const net::RealType* last = n.Al[n.Time];
            o[2 * r] = last[n.Size - 2].value();
            o[2 * r + 1] = last[n.Size - 1].value();
        }
        n.Count = count;
    }
    if (entries.ndim() == 1) return out.reshape({2});
    return out;
}

}  // namespace pyteacher
