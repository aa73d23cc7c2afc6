// The XML formats, read the way Cal3D 0.11's CalLoader reads them: element
// names in any case, attribute names as spelled, numbers by atoi and atof.
// Cal3D reads them with TinyXML; pugixml stands in for it here.
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>
#include <string>

#include "engine/cal3d/cal3d_prescan.h"
#include "engine/cal3d/cal3d_validate.h"

namespace {

// Cal3D's formats nest four elements deep (a vertex's position in a
// submesh of a mesh); TinyXML parses and frees by recursion, so anything
// much deeper is refused long before that could exhaust the stack.
constexpr int kMaxDepth = 16;

// A number attribute Cal3D reads from every element of a name (a missing
// one is a null string to it), and the child elements the number counts,
// where Cal3D sizes containers by it (nullptr where it does not).
struct NumberRule {
  const char* element;
  const char* attribute;
  const char* counted;
};
constexpr NumberRule kNumberRules[] = {
    {"MESH", "NUMSUBMESH", "SUBMESH"},        {"SUBMESH", "NUMVERTICES", "VERTEX"},
    {"SUBMESH", "NUMFACES", "FACE"},          {"SUBMESH", "NUMSPRINGS", "SPRING"},
    {"SUBMESH", "NUMTEXCOORDS", nullptr},  // per vertex: checked with the vertices
    {"SUBMESH", "NUMLODSTEPS", nullptr},      {"SUBMESH", "MATERIAL", nullptr},
    {"VERTEX", "NUMINFLUENCES", "INFLUENCE"}, {"INFLUENCE", "ID", nullptr},
    {"MATERIAL", "NUMMAPS", "MAP"},           {"ANIMATION", "DURATION", nullptr},
    {"ANIMATION", "NUMTRACKS", "TRACK"},      {"TRACK", "BONEID", nullptr},
    {"TRACK", "NUMKEYFRAMES", "KEYFRAME"},    {"KEYFRAME", "TIME", nullptr},
};

const char* RootName(csCal3DFileKind kind) {
  switch (kind) {
    case csCal3DFileKind::Skeleton:
      return "SKELETON";
    case csCal3DFileKind::Mesh:
      return "MESH";
    case csCal3DFileKind::Material:
      return "MATERIAL";
    case csCal3DFileKind::Animation:
      return "ANIMATION";
  }
  return "";
}

bool NameIs(const pugi::xml_node& node, const char* name) {
  return strcasecmp(node.name(), name) == 0;
}

// A number as Cal3D's atoi reads it.
int CalInt(const char* text) { return static_cast<int>(std::strtol(text, nullptr, 10)); }

int CountChildren(const pugi::xml_node& node, const char* name) {
  int count = 0;
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
    count += child.type() == pugi::node_element && NameIs(child, name);
  return count;
}

bool Refuse(std::string& why, const std::string& what) {
  why = what;
  return false;
}

class DepthWalker : public pugi::xml_tree_walker {
 public:
  bool for_each(pugi::xml_node&) override {
    deepest = std::max(deepest, depth());
    return deepest <= kMaxDepth;
  }
  int deepest = 0;
};

// The first element, or the one after a leading HEADER, as Cal3D takes it.
pugi::xml_node Root(const pugi::xml_document& doc) {
  pugi::xml_node root = doc.first_child();
  while (root && root.type() != pugi::node_element) root = root.next_sibling();
  if (root && NameIs(root, "HEADER")) root = root.next_sibling();
  while (root && root.type() != pugi::node_element) root = root.next_sibling();
  return root;
}

bool CheckNumbers(const pugi::xml_node& element, std::string& why) {
  for (const NumberRule& rule : kNumberRules) {
    if (!NameIs(element, rule.element)) continue;
    const std::string where = std::string(rule.element) + ": ";
    pugi::xml_attribute number = element.attribute(rule.attribute);
    if (!number) return Refuse(why, where + "no " + rule.attribute);
    if (rule.counted && CalInt(number.value()) != CountChildren(element, rule.counted))
      return Refuse(why,
                    where + rule.attribute + " does not match its " + rule.counted + " elements");
  }
  return true;
}

bool CheckSubmesh(const pugi::xml_node& submesh, size_t fileBytes, std::string& why) {
  const int sets = CalInt(submesh.attribute("NUMTEXCOORDS").value());
  // With no vertices nothing bounds the sets by what is in the file.
  if (sets < 0 || static_cast<size_t>(sets) > fileBytes)
    return Refuse(why, "SUBMESH: NUMTEXCOORDS is out of range");
  for (pugi::xml_node vertex = submesh.first_child(); vertex; vertex = vertex.next_sibling())
    if (NameIs(vertex, "VERTEX") && CountChildren(vertex, "TEXCOORD") != sets)
      return Refuse(why, "SUBMESH: a VERTEX does not have NUMTEXCOORDS TEXCOORD elements");
  return true;
}

bool CheckKeyframeOrder(const pugi::xml_node& track, std::string& why) {
  bool first = true;
  double previous = 0;
  for (pugi::xml_node key = track.first_child(); key; key = key.next_sibling()) {
    if (!NameIs(key, "KEYFRAME")) continue;
    double time = std::atof(key.attribute("TIME").value());
    if (!first && time < previous) return Refuse(why, "TRACK: keyframes out of time order");
    first = false;
    previous = time;
  }
  return true;
}

bool CheckBoneTree(const pugi::xml_node& skeleton, std::string& why) {
  csCal3DBoneTree tree;
  for (pugi::xml_node bone = skeleton.first_child(); bone; bone = bone.next_sibling()) {
    if (bone.type() != pugi::node_element || !NameIs(bone, "BONE")) continue;
    const std::string name = "bone " + std::to_string(tree.parents.size());
    bool hasParent = false;
    tree.children.emplace_back();
    for (pugi::xml_node item = bone.first_child(); item; item = item.next_sibling()) {
      if (NameIs(item, "PARENTID") && !hasParent) {
        tree.parents.push_back(CalInt(item.child_value()));
        hasParent = true;
      } else if (NameIs(item, "CHILDID")) {
        tree.children.back().push_back(CalInt(item.child_value()));
      }
    }
    if (!hasParent) return Refuse(why, name + " has no PARENTID");
  }
  return csValidateCal3DBoneTree(tree, why);
}

}  // namespace

bool csPrescanCal3DXml(csCal3DFileKind kind, const std::string& bytes, std::string& why) {
  // TinyXML reads a file as a C string: a NUL would end it where pugixml
  // goes on, and the two would see different files.
  if (bytes.find('\0') != std::string::npos) return Refuse(why, "a NUL byte in an XML file");
  pugi::xml_document doc;
  pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size());
  if (!parsed)
    return Refuse(why, std::string("not well-formed XML (") + parsed.description() + ")");
  DepthWalker walker;
  if (!doc.traverse(walker))
    return Refuse(why, "elements nested deeper than " + std::to_string(kMaxDepth));
  pugi::xml_node root = Root(doc);
  if (!root || !NameIs(root, RootName(kind))) return true;

  // Every element Cal3D reads, without recursion.
  for (pugi::xml_node node = root; node;) {
    if (node.type() == pugi::node_element) {
      if (!CheckNumbers(node, why)) return false;
      if (NameIs(node, "SUBMESH") && !CheckSubmesh(node, bytes.size(), why)) return false;
      if (NameIs(node, "TRACK") && !CheckKeyframeOrder(node, why)) return false;
    }
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node && node != root && !node.next_sibling()) node = node.parent();
    node = node == root ? pugi::xml_node() : node.next_sibling();
  }
  return kind != csCal3DFileKind::Skeleton || CheckBoneTree(root, why);
}
