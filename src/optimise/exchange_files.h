// The optimiser's exchange files that the network side builds or reads, as pure functions over text,
// so the document, the CLI and the fuzzers share them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/bone_records.h"
#include "optimise/bone_tree.h"

namespace vornak {

// load.txt: the loads of tree, numbered from 1, with 1-based node ranges; lines end in LF only.
std::string LoadFileText(const CBoneTree& tree);

// optmem.txt: groups of four tokens (member number, node1, node2, size in metres) become sections
// with 0-based nodes; a trailing incomplete group is ignored. Indices are stored as the file says.
// A size that is not finite, not positive or absurd (above kLargestMemberSize) refuses the whole file:
// the result is empty and error (when given) says "optmem.txt line N: ...".
std::vector<MemberSection> ParseOptimisedMembers(const std::string& content, std::string* error = nullptr);

// Wider than any section table holds by orders of magnitude; beyond it a width is a broken file, and
// the faces and the DXF built from it overflow.
inline constexpr double kLargestMemberSize = 1000.0;

// violate.txt: after the first line, every line with more than two tokens names the violating
// member by its tokens 1 and 2 (1-based). Indices are stored as the file says.
std::vector<BoneMember> ParseViolations(const std::string& content);

// node.txt and member.txt of the form generator: groups of four tokens (number, x, y, z) become nodes
// in file order; groups of three (number, node1, node2; 1-based) become members. Incomplete trailing
// groups are ignored; member indices are stored as the file says. memberText is null when member.txt
// is missing (the network then has nodes only). A node coordinate that is not finite refuses the files:
// the result is null and error (when given) says "node.txt line N: ...".
std::unique_ptr<CBoneTree> ParseGeneratedNetwork(const std::string& nodeText, const std::string* memberText,
                                                 std::string* error = nullptr);

// The text the optimiser's message dialog shows; message is message.txt, or null when it is missing.
std::string OptimiserMessageText(const std::string* message);

}  // namespace vornak
