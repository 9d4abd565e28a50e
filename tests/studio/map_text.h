// A generated map file of about 5 MiB at scale 100 (50 KiB at scale 1): a
// hero, 200 objects and 20 armies, buildings and points for each step of
// scale, with comments and blank lines between them.
#pragma once

#include <string>

namespace studio_test {

inline std::string big_map_text(int scale = 100) {
    std::string out =
        "# A generated map\ntitle = \"big.title\"\nstart_date = \"1300-04-01\"\n"
        "relations = [[0, 1, 0, -1], [1, 0, 0, -1], [0, 0, 0, 0], [-1, -1, 0, 0]]\n\n"
        "[hero]\ncell = [5, 5]\nclasses = [\"knight\"]\ngold = 1000\n";
    for (int i = 0; i < 20 * scale; ++i) {
        const std::string n = std::to_string(i);
        out += "\n[[army]]\nid = \"army" + n + "\"\nname = \"big.army.army" + n +
               ".name\"\ncell = [" + std::to_string(i % 250) + ", " + std::to_string(i / 250) +
               "]\nfaction = \"enemy\"\nmodel = \"knight\"\ngold = 100 # reward\ntroops = [\n"
               "  { unit = \"peasant\", count = 10 },\n  { unit = \"archer\", count = 5 },\n]\n";
        out += "\n[[building]]\nid = \"b" + n + "\"\ntype = \"mine\"\nname = \"big.building.b" + n +
               ".name\"\ncell = [" + std::to_string(i % 200) + ", " + std::to_string(10 + i / 200) +
               "]\nfaction = \"neutral\"\nincome = 250\n";
        out += "\n# point " + n + "\n[[point]]\nid = \"p" + n + "\"\ncell = [" +
               std::to_string(i % 100) + ", 40]\nradius = 3\nactive = true\n";
    }
    for (int i = 0; i < 200 * scale; ++i) {
        out += "\n[[object]]\nkind = \"tree\"\ncell = [" + std::to_string(i % 500) + ", " +
               std::to_string(i / 500) + "]\nsprite = " + std::to_string(i % 7) +
               "\n# a note on the object, long enough to give the file its size: " +
               std::string(96, 'x') + "\n";
    }
    out += "\n[victory]\nkind = \"defeat_all\"\n";
    return out;
}

// The generated text, made once.
inline const std::string& big_map() {
    static const std::string text = big_map_text();
    return text;
}

}  // namespace studio_test
