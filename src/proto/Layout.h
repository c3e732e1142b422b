// The layout printer and the registry of every protocol class (game protocol and gateway envelope).
// Prints a class's wire layout in the form of the golden layout files (tests/proto/golden/*.txt):
// "class NAME", then one indented line per field, e.g. "  text 21", "  list 255 PROPERTY",
// "  i16 v>=10", "  ENTERVIEW_PLAYER if 2==2".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace CSProto {

struct ClassLayout {
    std::string name;
    std::vector<std::string> lines;  // "class NAME" first, then the field lines
};

// Every registered class, records and commands of both protocols, in registry order.
const std::vector<ClassLayout>& RegisteredLayouts();

// The layout block of one class ("class NAME\n  i8\n..."); empty when the name is not registered.
std::string DescribeLayout(std::string_view name);

// One binding of a packet union: "packc 204 CMD_WARPCS".
struct Binding {
    std::string unionName;  // "packc" or "packs"
    unsigned id;
    std::string className;
};

// The bindings of CSProto::packc, then those of CSProto::packs, in list order.
std::vector<Binding> Bindings();
// The same for the gateway unions KConnectProto::packc and KConnectProto::packs.
std::vector<Binding> GatewayBindings();

}  // namespace CSProto
