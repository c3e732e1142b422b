// The layout printer: a third visitor over each class's field list, and the registry that joins the
// class lists of every message header.
#include "proto/Layout.h"

#include <algorithm>

#include "proto/CSProto.h"
#include "proto/KConnectProto.h"

namespace CSProto {
namespace {

// Turns the Fields list of each registered class into printable layout lines. Describe runs a
// Describer over a sample object, and each visited field adds one line: Kind names its type,
// Suffix appends its version gate or condition. Field addresses are kept beside the lines so that
// a condition can name the field it tests by position. RegisteredLayouts builds the table once,
// and DescribeLayout searches it by class name.
class Describer {
public:
    std::vector<std::string> lines;

    template <class T, class... O>
    void operator()(T& f, const O&... opts) {
        std::string line = "  " + Kind<T>();
        (Suffix(line, opts), ...);
        lines.push_back(line);
        // Stored after the suffixes are built, one per line, so a condition finds only fields
        // visited earlier and an index here matches the line's index.
        addrs_.push_back(static_cast<const void*>(&f));
    }

private:
    template <class T>
    static std::string Kind() {
        using namespace ProtoCodec;
        if constexpr (kIsInt<T>) {
            // Only the width is printed, so int16_t and uint16_t both give "i16".
            return "i" + std::to_string(sizeof(T) * 8);
        } else if constexpr (IsList<T>::value) {
            using E = std::remove_cv_t<std::remove_reference_t<decltype(std::declval<T&>().items[0])>>;
            return "list " + std::to_string(T::kCapacity) + " " + E::ClassName();
        } else if constexpr (IsNumbers<T>::value) {
            using E = std::remove_cv_t<std::remove_reference_t<decltype(std::declval<T&>().items[0])>>;
            return "numbers " + std::to_string(T::kCapacity) + " i" + std::to_string(sizeof(E) * 8);
        } else if constexpr (IsText<T>::value) {
            return (std::is_same_v<T, Text<T::kCapacity>> ? "text " : "bytes ") +
                   std::to_string(T::kCapacity);
        } else {
            // A nested record prints as its name alone; its own fields appear in its own layout.
            return T::ClassName();
        }
    }
    void Suffix(std::string& line, const ProtoCodec::Since& s) const {
        line += " v>=" + std::to_string(s.version);
    }
    void Suffix(std::string& line, const ProtoCodec::Cond& c) const {
        const auto it = std::find(addrs_.begin(), addrs_.end(), c.field);
        // Positions count from 1: in WX_CMD_AUTHSC, sessionId depends on status, the third field,
        // giving " if 3==0". A field not yet visited prints as "?".
        const std::string field = it == addrs_.end() ? "?" : std::to_string(it - addrs_.begin() + 1);
        line += " if " + field + (c.op == ProtoCodec::Cond::kNe ? "!=" : "==");
        // Several values are joined with a bar: IfIn(kind, {3, 4}) on the first field gives " if
        // 1==3|4".
        for (int i = 0; i < c.count; ++i) line += (i ? "|" : "") + std::to_string(c.values[i]);
    }

    std::vector<const void*> addrs_;
};

template <class T>
ClassLayout Describe() {
    static T sample;  // zeroed, static storage: some records are large
    Describer d;
    // Describer prints conditions without testing them, so gated fields get lines although the
    // sample is zeroed.
    sample.Fields(d);
    ClassLayout out{T::ClassName(), {std::string("class ") + T::ClassName()}};
    out.lines.insert(out.lines.end(), d.lines.begin(), d.lines.end());
    return out;
}

template <class... Ts>
void AddAll(std::vector<ClassLayout>& out, ProtoCodec::ClassList<Ts...>) {
    (out.push_back(Describe<Ts>()), ...);
}

}  // namespace

const std::vector<ClassLayout>& RegisteredLayouts() {
    static const std::vector<ClassLayout> all = [] {
        std::vector<ClassLayout> v;
        AddAll(v, RecordsClasses{});
        AddAll(v, LoginClasses{});
        AddAll(v, ViewClasses{});
        AddAll(v, GiftClasses{});
        AddAll(v, RankClasses{});
        AddAll(v, PayClasses{});
        AddAll(v, ChannelOrderClasses{});
        AddAll(v, BankerClasses{});
        AddAll(v, BullFightClasses{});
        AddAll(v, BigWheelClasses{});
        AddAll(v, ThreeCardsClasses{});
        AddAll(v, ReelSlotClasses{});
        AddAll(v, GoldMinerClasses{});
        AddAll(v, SlotRoundTaskClasses{});
        AddAll(v, KConnectProto::KConnectClasses{});
        return v;
    }();
    return all;
}

std::string DescribeLayout(std::string_view name) {
    for (const ClassLayout& c : RegisteredLayouts()) {
        if (c.name != name) continue;
        std::string text;
        for (const std::string& l : c.lines) text += l + "\n";
        return text;
    }
    return {};
}

// Both macros append to a local vector that must be named v.
#define CSPROTO_BINDING_C(id, T) v.push_back({"packc", id, #T});
#define CSPROTO_BINDING_S(id, T) v.push_back({"packs", id, #T});

std::vector<Binding> Bindings() {
    std::vector<Binding> v;
    CSPROTO_PACKC_BODIES(CSPROTO_BINDING_C)
    CSPROTO_PACKS_BODIES(CSPROTO_BINDING_S)
    return v;
}

// Union names match those from Bindings, so merged lists could not be told apart by name.
std::vector<Binding> GatewayBindings() {
    std::vector<Binding> v;
    KCONNECT_PACKC_BODIES(CSPROTO_BINDING_C)
    KCONNECT_PACKS_BODIES(CSPROTO_BINDING_S)
    return v;
}

}  // namespace CSProto
