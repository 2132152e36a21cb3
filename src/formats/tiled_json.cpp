// Tiled's JSON map and tileset formats (.tmj, .tsj, .json), read and written with
// nlohmann-json. Every value is checked for its kind before use, so no input makes the
// library throw; what it may throw all the same ends the read with a problem.
#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <nlohmann/json.hpp>

#include "formats/tiled_internal.h"
#include "formats/tiled_map.h"

namespace vantor::tiled {

namespace {

using json = nlohmann::json;
// What the readers build of a text: objects as lists of members in the text's order, which
// take half the memory of a tree of nodes.
using TTree = nlohmann::ordered_json;

// Reads the members of one JSON object, each checked for its kind.
class TFields {
 public:
  TFields(const TTree& object, std::string what, std::string& problem)
      : object_(object), what_(std::move(what)), problem_(problem) {}

  const TTree* Find(const char* name) const {
    if (!object_.is_object()) return nullptr;
    const auto it = object_.find(name);
    return it == object_.end() ? nullptr : &*it;
  }

  // A whole number that fits T; absent leaves `value` as it is.
  template <typename T>
  bool Int(const char* name, T& value) {
    const TTree* v = Find(name);
    if (!v) return true;
    if (v->is_number_integer()) {
      const auto n = v->is_number_unsigned() ? static_cast<long double>(v->get<uint64_t>())
                                             : static_cast<long double>(v->get<int64_t>());
      if (n >= static_cast<long double>(std::numeric_limits<T>::min()) &&
          n <= static_cast<long double>(std::numeric_limits<T>::max())) {
        value = static_cast<T>(n);
        return true;
      }
    } else if (v->is_number_float()) {
      const double d = v->get<double>();
      if (std::isfinite(d) && d == std::floor(d) &&
          d >= static_cast<double>(std::numeric_limits<T>::min()) &&
          d <= static_cast<double>(std::numeric_limits<T>::max())) {
        value = static_cast<T>(d);
        return true;
      }
    }
    return Fail(name, "is not a whole number in range");
  }
  bool Double(const char* name, double& value) {
    const TTree* v = Find(name);
    if (!v) return true;
    if (!v->is_number()) return Fail(name, "is not a number");
    value = v->get<double>();
    return std::isfinite(value) || Fail(name, "is not a finite number");
  }
  bool Bool(const char* name, bool& value) {
    const TTree* v = Find(name);
    if (!v) return true;
    if (!v->is_boolean()) return Fail(name, "is not true or false");
    value = v->get<bool>();
    return true;
  }
  bool String(const char* name, std::string& value) {
    const TTree* v = Find(name);
    if (!v) return true;
    if (!v->is_string()) return Fail(name, "is not a string");
    value = v->get<std::string>();
    return true;
  }
  bool Fail(const char* name, const char* why) {
    problem_ = what_ + ": " + name + " " + why;
    return false;
  }

 private:
  const TTree& object_;
  std::string what_;
  std::string& problem_;
};

bool ReadProperties(const TTree& owner, const std::string& what, TTiledProperties& out,
                    TReadBudget& budget, std::string& problem) {
  const auto it = owner.find("properties");
  if (it == owner.end()) return true;
  if (!it->is_array()) {
    problem = what + ": properties is not a list";
    return false;
  }
  for (const TTree& p : *it) {
    if (!TakeItem(budget, what, problem, sizeof(TTiledProperty))) return false;
    TTiledProperty property;
    TFields f(p, what, problem);
    if (!p.is_object() || !f.String("name", property.name) || !f.String("type", property.type)) {
      if (problem.empty()) problem = what + ": a property is not an object";
      return false;
    }
    const TTree* v = f.Find("value");
    if (!v || v->is_null()) {
      property.value.clear();
    } else if (v->is_string()) {
      property.value = v->get<std::string>();
    } else if (v->is_boolean()) {
      property.value = v->get<bool>() ? "true" : "false";
    } else if (v->is_number_unsigned()) {
      property.value = std::to_string(v->get<uint64_t>());
    } else if (v->is_number_integer()) {
      property.value = std::to_string(v->get<int64_t>());
    } else if (v->is_number_float()) {
      property.value = FormatNumber(v->get<double>());
    }  // class values (objects of members) keep an empty value
    out.push_back(std::move(property));
  }
  return true;
}

bool ReadTilesetObject(const TTree& node, TTiledTileset& t, TReadBudget& budget,
                       std::string& problem) {
  std::string name;
  if (node.is_object()) {
    if (const auto it = node.find("name"); it != node.end() && it->is_string()) {
      name = it->get<std::string>();
    }
  }
  const std::string what = TilesetLabel(name);
  if (!node.is_object()) {
    problem = "a tileset is not an object";
    return false;
  }
  TFields f(node, what, problem);
  if (!f.String("name", t.name) || !f.Int("tilewidth", t.tileWidth) ||
      !f.Int("tileheight", t.tileHeight) || !f.Int("tilecount", t.tileCount) ||
      !f.Int("columns", t.columns) || !f.String("image", t.image) ||
      !f.Int("imagewidth", t.imageWidth) || !f.Int("imageheight", t.imageHeight) ||
      !ReadProperties(node, what, t.properties, budget, problem)) {
    return false;
  }
  if (const TTree* tiles = f.Find("tiles")) {
    if (!tiles->is_array()) return f.Fail("tiles", "is not a list");
    for (const TTree& tile : *tiles) {
      const std::string unnamed = ItemLabel(what, "tile", t.tiles.size(), std::nullopt);
      if (!TakeItem(budget, unnamed, problem, sizeof(TTiledTile))) return false;
      TTiledTile out;
      TFields tf(tile, unnamed, problem);
      if (!tile.is_object() || !tf.Find("id") || !tf.Int("id", out.id) || out.id < 0) {
        problem = unnamed + " has no id or a negative one";
        return false;
      }
      const std::string label = ItemLabel(what, "tile", t.tiles.size(), out.id);
      TFields lf(tile, label, problem);
      if (!(lf.Find("type") ? lf.String("type", out.type) : lf.String("class", out.type)) ||
          !lf.String("image", out.image) || !lf.Int("imagewidth", out.imageWidth) ||
          !lf.Int("imageheight", out.imageHeight) ||
          !ReadProperties(tile, label, out.properties, budget, problem)) {
        return false;
      }
      t.tiles.push_back(std::move(out));
    }
  }
  return true;
}

bool ReadLayerData(const TTree& node, TTiledLayer& layer, std::string& problem) {
  TFields f(node, LayerLabel(layer), problem);
  if (f.Find("chunks")) {
    problem = ChunksProblem(layer);
    return false;
  }
  const TTree* data = f.Find("data");
  if (!data) {
    problem = LayerLabel(layer) + " has no data";
    return false;
  }
  std::string encoding = "csv";
  std::string compressionName;
  if (!f.String("encoding", encoding) || !f.String("compression", compressionName)) return false;
  if (encoding == "base64") {
    if (!data->is_string()) return f.Fail("data", "is not base64 text");
    return GidsFromBase64(data->get_ref<const std::string&>(), compressionName, layer, problem);
  }
  if (encoding != "csv") {
    problem = EncodingProblem(layer, encoding);
    return false;
  }
  // The tree holds the list as binary: 4 bytes a cell.
  if (!data->is_binary()) return f.Fail("data", "is not a list of tile ids");
  const TTree::binary_t& bytes = data->get_binary();
  const size_t cells = static_cast<size_t>(layer.width) * static_cast<size_t>(layer.height);
  if (bytes.size() / 4 != cells) {
    problem = CellCountProblem(layer, "", bytes.size() / 4);
    return false;
  }
  if (bytes.has_subtype()) {
    problem = LayerLabel(layer) + ": " +
              CellLabel(static_cast<size_t>(bytes.subtype()), layer.width) + " is not a tile id";
    return false;
  }
  return GidsFromBytes(bytes, layer, problem);
}

bool ReadObject(const TTree& node, const std::string& layerLabel, size_t index, TTiledObject& o,
                TReadBudget& budget, std::string& problem) {
  const std::string unnamed = ItemLabel(layerLabel, "object", index, std::nullopt);
  if (!TakeItem(budget, unnamed, problem, sizeof(TTiledObject))) return false;
  if (!node.is_object()) {
    problem = unnamed + " is not a JSON object";
    return false;
  }
  TFields f(node, unnamed, problem);
  if (!f.Int("id", o.id)) return false;
  const std::string what = f.Find("id") ? ItemLabel(layerLabel, "object", index, o.id) : unnamed;
  TFields g(node, what, problem);
  bool point = false;
  bool ellipse = false;
  if (!g.String("name", o.name) ||
      !(g.Find("type") ? g.String("type", o.type) : g.String("class", o.type)) ||
      !g.String("template", o.templateFile) || !g.Double("x", o.x) || !g.Double("y", o.y) ||
      !g.Double("width", o.width) || !g.Double("height", o.height) ||
      !g.Double("rotation", o.rotation) || !g.Int("gid", o.gid) || !g.Bool("visible", o.visible) ||
      !g.Bool("point", point) || !g.Bool("ellipse", ellipse) ||
      !ReadProperties(node, what, o.properties, budget, problem)) {
    return false;
  }
  if (point) {
    o.shape = TTiledShape::Point;
  } else if (ellipse) {
    o.shape = TTiledShape::Ellipse;
  } else if (g.Find("polygon")) {
    o.shape = TTiledShape::Polygon;
  } else if (g.Find("polyline")) {
    o.shape = TTiledShape::Polyline;
  } else if (g.Find("text")) {
    o.shape = TTiledShape::Text;
  }
  return true;
}

// The layers of the map or of a group (`owner`, "the map" or "layer 'name'").
bool ReadLayers(const TTree& list, const std::string& owner, std::vector<TTiledLayer>& out,
                TReadBudget& budget, int depth, std::string& problem) {
  if (!list.is_array()) {
    problem = owner + ": layers is not a list";
    return false;
  }
  for (const TTree& node : list) {
    const std::string position = owner + ": layer " + std::to_string(out.size() + 1);
    if (!TakeItem(budget, position, problem, sizeof(TTiledLayer))) return false;
    if (!node.is_object()) {
      problem = position + " is not a JSON object";
      return false;
    }
    TTiledLayer layer;
    std::string type;
    TFields f(node, position, problem);
    if (!f.String("name", layer.name) || !f.String("type", type)) return false;
    TFields g(node, LayerLabel(layer), problem);
    const TLayerKindNames* names = KindNamed(type, &TLayerKindNames::json);
    if (!names) {
      problem = LayerLabel(layer) + ": type " + Quoted(type) + " is not a layer type";
      return false;
    }
    layer.kind = names->kind;
    if (!g.Int("id", layer.id) || !g.Bool("visible", layer.visible) ||
        !g.Double("offsetx", layer.offsetX) || !g.Double("offsety", layer.offsetY) ||
        !ReadProperties(node, LayerLabel(layer), layer.properties, budget, problem)) {
      return false;
    }
    switch (layer.kind) {
      case TTiledLayerKind::Tiles:
        if (!g.Int("width", layer.width) || !g.Int("height", layer.height) ||
            !TakeLayerCells(layer, budget, problem) || !ReadLayerData(node, layer, problem)) {
          return false;
        }
        break;
      case TTiledLayerKind::Objects: {
        layer.drawOrder = "topdown";
        if (!g.String("draworder", layer.drawOrder)) return false;
        const TTree* objects = g.Find("objects");
        if (objects && !objects->is_array()) return g.Fail("objects", "is not a list");
        if (objects) {
          for (const TTree& object : *objects) {
            TTiledObject o;
            if (!ReadObject(object, LayerLabel(layer), layer.objects.size(), o, budget, problem)) {
              return false;
            }
            layer.objects.push_back(std::move(o));
          }
        }
        break;
      }
      case TTiledLayerKind::Group:
        if (!CheckGroupDepth(layer, depth, problem)) return false;
        if (const TTree* children = g.Find("layers")) {
          if (!ReadLayers(*children, LayerLabel(layer), layer.layers, budget, depth + 1, problem)) {
            return false;
          }
        }
        break;
      case TTiledLayerKind::Image:
        break;
    }
    out.push_back(std::move(layer));
  }
  return true;
}

// Builds the tree of a JSON text from the parser's events, counting the memory it takes
// against the budget as it grows and refusing values nested deeper than kTiledMaxNesting,
// so that no text makes more of a tree than the budget allows. Objects keep their members
// in the order of the text; a key given twice in one object is refused. The list of a key
// "data" (a layer's cells) becomes binary: 4 little-endian bytes an item, whose subtype,
// when it has one, is the index of the first item that is not a tile id (0 to 2^32 - 1).
class TTreeBuilder {
 public:
  TTreeBuilder(TReadBudget& budget, const char* what, std::string& problem)
      : budget_(budget), what_(what), problem_(problem) {}
  ~TTreeBuilder() {
    try {
      Empty(root_);
    } catch (...) {  // NOLINT(bugprone-empty-catch): the tree's destructor frees the rest
    }
    GiveBytes(budget_, taken_);
  }
  TTreeBuilder(const TTreeBuilder&) = delete;
  TTreeBuilder& operator=(const TTreeBuilder&) = delete;

  // The text as a JSON object; false with `problem` set ("not <what>: ...") when it is not
  // JSON or not an object, or is more than the budget allows.
  bool Parse(std::string_view text) {
    const bool parsed = TTree::sax_parse(text.begin(), text.end(), this);
    if (refused_) return false;
    if (parsed && root_.is_object()) return true;
    problem_ = "not " + what_ + ": not a JSON object";
    return false;
  }
  const TTree& Root() const { return root_; }

  // The parser's events.
  bool null() { return cells_.active ? Cell(false, 0) : Add(nullptr, 0); }
  bool boolean(bool value) { return cells_.active ? Cell(false, 0) : Add(value, 0); }
  bool number_integer(TTree::number_integer_t value) {
    return cells_.active ? Cell(false, 0) : Add(value, 0);
  }
  bool number_unsigned(TTree::number_unsigned_t value) {
    return cells_.active ? Cell(value <= 0xFFFFFFFFu, value) : Add(value, 0);
  }
  bool number_float(TTree::number_float_t value, const TTree::string_t&) {
    return cells_.active ? Cell(false, 0) : Add(value, 0);
  }
  bool string(TTree::string_t& value) {
    if (cells_.active) return Cell(false, 0);
    const int64_t bytes = kStringBytes + HeapBytes(value);
    return Add(std::move(value), bytes);
  }
  bool binary(TTree::binary_t&) { return false; }  // JSON text has none
  bool start_object(size_t) { return cells_.active ? Skip() : Open(TTree::object()); }
  bool start_array(size_t) {
    if (cells_.active) return Skip();
    if (!dataKey_) return Open(TTree::array());
    if (!Deeper(1) || !Add(nullptr, 0)) return false;
    cells_ = {.active = true, .slot = last_};
    return true;
  }
  bool key(TTree::string_t& name) {
    if (cells_.active) return true;  // inside an item of a layer's cells, skipped
    auto& members =
        static_cast<TTree::object_t::Container&>(stack_.back()->get_ref<TTree::object_t&>());
    if (!Grow(members, 1, HeapBytes(name))) return false;
    members.emplace_back(std::move(name), nullptr);
    member_ = &members.back().second;
    dataKey_ = members.back().first == "data";
    return true;
  }
  bool end_object() {
    if (cells_.active) return Unskip();
    if (!KeysDiffer(*stack_.back())) return false;
    stack_.pop_back();
    return true;
  }
  bool end_array() {
    if (cells_.active && cells_.skip > 0) return Unskip();
    if (cells_.active) {
      *cells_.slot = cells_.firstBad ? TTree::binary(std::move(cells_.bytes), *cells_.firstBad)
                                     : TTree::binary(std::move(cells_.bytes));
      cells_ = {};
      return true;
    }
    stack_.pop_back();
    return true;
  }
  bool parse_error(size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  // What a string or a container takes on the heap besides its list: the string or list
  // object, as the allocator rounds it.
  static constexpr int64_t kStringBytes = 48;
  static constexpr int64_t kContainerBytes = 32;
  // A list's old storage of this size or more is counted as kept after it grows: the
  // allocator keeps large freed blocks for later, so a list that doubles holds about twice
  // its size.
  static constexpr int64_t kKeptBytes = int64_t{1} << 20;
  static int64_t HeapBytes(const std::string& text) {
    return text.capacity() > 15 ? static_cast<int64_t>(text.capacity()) + 17 : 0;
  }

  bool Take(int64_t bytes) {
    if (!TakeBytes(budget_, bytes, "its JSON values", problem_)) return Refuse();
    taken_ += bytes;
    return true;
  }
  // Makes room for `count` more elements in `list`, taking what that and `more` cost; the
  // list doubles, as a vector does, but only after the budget allows it.
  template <typename TList>
  bool Grow(TList& list, size_t count, int64_t more) {
    int64_t bytes = more;
    const size_t old = list.capacity();
    size_t capacity = old;
    if (list.size() + count > old) {
      constexpr auto kSize = static_cast<int64_t>(sizeof(typename TList::value_type));
      capacity = std::max<size_t>(std::max<size_t>(64 / kSize, 2 * old), list.size() + count);
      bytes += static_cast<int64_t>(capacity - old) * kSize;
      if (static_cast<int64_t>(old) * kSize >= kKeptBytes)
        bytes += static_cast<int64_t>(old) * kSize;
    }
    if (!Take(bytes)) return false;
    list.reserve(capacity);
    return true;
  }
  template <typename TValue>
  bool Add(TValue&& value, int64_t bytes) {
    dataKey_ = false;
    if (stack_.empty()) {
      if (!Take(bytes)) return false;
      root_ = TTree(std::forward<TValue>(value));
      last_ = &root_;
      return true;
    }
    TTree& top = *stack_.back();
    if (top.is_array()) {
      auto& items = top.get_ref<TTree::array_t&>();
      if (!Grow(items, 1, bytes)) return false;
      items.emplace_back(std::forward<TValue>(value));
      last_ = &items.back();
      return true;
    }
    if (!Take(bytes)) return false;
    *member_ = TTree(std::forward<TValue>(value));
    last_ = member_;
    return true;
  }
  // False with `problem` set when `more` levels inside the open ones are too deep.
  bool Deeper(size_t more) {
    if (stack_.size() + more <= static_cast<size_t>(kTiledMaxNesting)) return true;
    problem_ = "its values nest more than " + std::to_string(kTiledMaxNesting) +
               " deep, deeper than this program reads";
    return Refuse();
  }
  bool Open(TTree&& container) {
    if (!Deeper(1) || !Add(std::move(container), kContainerBytes)) return false;
    stack_.push_back(last_);
    return true;
  }
  // One item of a layer's cells: its tile id when it is one.
  bool Cell(bool tileId, uint64_t value) {
    if (cells_.skip > 0) return true;
    std::vector<uint8_t>& bytes = cells_.bytes;
    const size_t index = bytes.size() / 4;
    if (!tileId && !cells_.firstBad) cells_.firstBad = index;
    if (!Grow(bytes, 4, 0)) return false;
    const auto id = static_cast<uint32_t>(tileId ? value : 0);
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(id >> shift));
    return true;
  }
  // An array or object as an item of a layer's cells, which is not a tile id: its contents
  // are passed over.
  bool Skip() {
    if (cells_.skip == 0 && !Cell(false, 0)) return false;
    ++cells_.skip;
    return Deeper(1 + static_cast<size_t>(cells_.skip));
  }
  bool Unskip() {
    --cells_.skip;
    return true;
  }
  bool KeysDiffer(const TTree& object) {
    const auto& members = object.get_ref<const TTree::object_t&>();
    if (members.size() < 2) return true;
    std::vector<std::string_view> keys;
    keys.reserve(members.size());
    for (const auto& member : members) keys.emplace_back(member.first);
    std::sort(keys.begin(), keys.end());
    const auto twice = std::adjacent_find(keys.begin(), keys.end());
    if (twice == keys.end()) return true;
    problem_ = "not " + what_ + ": an object gives the key " + Quoted(*twice) + " twice";
    return Refuse();
  }
  // Destroys the tree from its last leaves on. The library's own destructor would first
  // move the values of a list into a list of its own, as large again.
  static void Empty(TTree& root) {
    std::vector<TTree*> open{&root};  // at most kTiledMaxNesting deep
    auto full = [](const TTree& v) { return (v.is_array() || v.is_object()) && !v.empty(); };
    while (!open.empty()) {
      TTree& top = *open.back();
      if (!full(top)) {
        open.pop_back();
      } else if (top.is_array()) {
        auto& items = top.get_ref<TTree::array_t&>();
        if (full(items.back())) {
          open.push_back(&items.back());
        } else {
          items.pop_back();
        }
      } else {
        auto& members = static_cast<TTree::object_t::Container&>(top.get_ref<TTree::object_t&>());
        if (full(members.back().second)) {
          open.push_back(&members.back().second);
        } else {
          members.pop_back();
        }
      }
    }
  }
  // Ends the parse with `problem_` set.
  bool Refuse() {
    refused_ = true;
    return false;
  }

  // The list of a key "data" being read.
  struct TCells {
    bool active = false;
    TTree* slot = nullptr;  // where its binary goes
    int skip = 0;           // arrays and objects open inside one of its items
    std::optional<uint64_t> firstBad{};
    std::vector<uint8_t> bytes{};
  };

  TReadBudget& budget_;
  std::string what_;
  std::string& problem_;
  int64_t taken_ = 0;
  bool refused_ = false;
  TTree root_;
  std::vector<TTree*> stack_;  // the open arrays and objects, innermost last
  TTree* member_ = nullptr;    // the value of the key just read
  TTree* last_ = nullptr;      // the value just added
  bool dataKey_ = false;       // the key just read is "data"
  TCells cells_;
};

// ---- writing ------------------------------------------------------------------------

json PropertyValue(const TTiledProperty& p) {
  if (p.type == "int" || p.type == "object") {
    int64_t v = 0;
    if (ParseNumber(std::string_view(p.value), v)) return v;
  } else if (p.type == "float") {
    double v = 0;
    if (ParseNumber(std::string_view(p.value), v)) return v;
  } else if (p.type == "bool") {
    return p.value == "true";
  }
  return p.value;
}

json PropertiesJson(const TTiledProperties& properties) {
  json list = json::array();
  for (const TTiledProperty& p : properties) {
    list.push_back({{"name", p.name}, {"type", p.type}, {"value", PropertyValue(p)}});
  }
  return list;
}

// The tileset's own fields, as its file and a map that embeds it hold them.
json TilesetBodyJson(const TTiledTileset& t) {
  json out = json::object();
  out["name"] = t.name;
  out["tilewidth"] = t.tileWidth;
  out["tileheight"] = t.tileHeight;
  out["tilecount"] = t.tileCount;
  out["columns"] = t.columns;
  out["margin"] = 0;
  out["spacing"] = 0;
  if (!t.image.empty()) {
    out["image"] = t.image;
    out["imagewidth"] = t.imageWidth;
    out["imageheight"] = t.imageHeight;
  }
  if (!t.properties.empty()) out["properties"] = PropertiesJson(t.properties);
  if (!t.tiles.empty()) {
    json tiles = json::array();
    for (const TTiledTile& tile : t.tiles) {
      json j = {{"id", tile.id}};
      if (!tile.type.empty()) j["type"] = tile.type;
      if (!tile.image.empty()) {
        j["image"] = tile.image;
        j["imagewidth"] = tile.imageWidth;
        j["imageheight"] = tile.imageHeight;
      }
      if (!tile.properties.empty()) j["properties"] = PropertiesJson(tile.properties);
      tiles.push_back(std::move(j));
    }
    out["tiles"] = std::move(tiles);
  }
  return out;
}

// The tileset as a map lists it: by its file, or embedded.
json TilesetJson(const TTiledTileset& t) {
  if (!t.source.empty()) return {{"firstgid", t.firstGid}, {"source", t.source}};
  json out = TilesetBodyJson(t);
  out["firstgid"] = t.firstGid;
  return out;
}

json Number(double v) {
  if (v == std::floor(v) && std::fabs(v) < 9e15) return static_cast<int64_t>(v);
  return v;
}

bool LayerJson(const TTiledLayer& layer, TTiledDataFormat format, json& out) {
  out = json::object();
  out["id"] = layer.id;
  out["name"] = layer.name;
  out["visible"] = layer.visible;
  out["opacity"] = 1;
  out["x"] = 0;
  out["y"] = 0;
  if (layer.offsetX != 0) out["offsetx"] = Number(layer.offsetX);
  if (layer.offsetY != 0) out["offsety"] = Number(layer.offsetY);
  if (!layer.properties.empty()) out["properties"] = PropertiesJson(layer.properties);
  out["type"] = std::string(NamesOf(layer.kind).json);
  switch (layer.kind) {
    case TTiledLayerKind::Tiles: {
      out["width"] = layer.width;
      out["height"] = layer.height;
      if (format.base64) {
        std::string data;
        if (!EncodeLayerData(layer, format, data)) return false;
        out["encoding"] = "base64";
        if (format.compression != TTiledCompression::None) {
          out["compression"] = std::string(CompressionName(format.compression));
        }
        out["data"] = std::move(data);
      } else {
        out["data"] = layer.gids;
      }
      break;
    }
    case TTiledLayerKind::Objects: {
      out["draworder"] = layer.drawOrder.empty() ? "topdown" : layer.drawOrder;
      json objects = json::array();
      for (const TTiledObject& o : layer.objects) {
        json j = {{"id", o.id},
                  {"name", o.name},
                  {"type", o.type},
                  {"x", Number(o.x)},
                  {"y", Number(o.y)},
                  {"width", Number(o.width)},
                  {"height", Number(o.height)},
                  {"rotation", Number(o.rotation)},
                  {"visible", o.visible}};
        if (o.gid != 0) j["gid"] = o.gid;
        if (!o.templateFile.empty()) j["template"] = o.templateFile;
        if (o.shape == TTiledShape::Point) j["point"] = true;
        if (o.shape == TTiledShape::Ellipse) j["ellipse"] = true;
        if (!o.properties.empty()) j["properties"] = PropertiesJson(o.properties);
        objects.push_back(std::move(j));
      }
      out["objects"] = std::move(objects);
      break;
    }
    case TTiledLayerKind::Image:
      out["image"] = "";
      break;
    case TTiledLayerKind::Group: {
      json children = json::array();
      for (const TTiledLayer& child : layer.layers) {
        json c;
        if (!LayerJson(child, format, c)) return false;
        children.push_back(std::move(c));
      }
      out["layers"] = std::move(children);
      break;
    }
  }
  return true;
}

}  // namespace

// The library throws only where a check above missed a case; that ends the read as well.
std::unique_ptr<TTiledMap> ReadJsonMap(std::string_view text, TReadBudget& budget,
                                       std::string& problem) {
  try {
    TTreeBuilder tree(budget, "a Tiled map", problem);
    if (!tree.Parse(text)) return nullptr;
    const TTree& doc = tree.Root();
    auto map = std::make_unique<TTiledMap>();
    TFields f(doc, "the map", problem);
    std::string type = "map";
    if (!f.String("type", type)) return nullptr;
    if (type != "map") {
      problem = "not a Tiled map: its type is " + Quoted(type);
      return nullptr;
    }
    if (!f.String("orientation", map->orientation) || !f.String("renderorder", map->renderOrder) ||
        !f.String("backgroundcolor", map->backgroundColor) || !f.Int("width", map->width) ||
        !f.Int("height", map->height) || !f.Int("tilewidth", map->tileWidth) ||
        !f.Int("tileheight", map->tileHeight) || !f.Bool("infinite", map->infinite) ||
        !f.Int("nextlayerid", map->nextLayerId) || !f.Int("nextobjectid", map->nextObjectId) ||
        !CheckFinite(*map, problem) ||
        !ReadProperties(doc, "the map", map->properties, budget, problem)) {
      return nullptr;
    }
    if (const TTree* tilesets = f.Find("tilesets")) {
      if (!tilesets->is_array()) {
        f.Fail("tilesets", "is not a list");
        return nullptr;
      }
      for (const TTree& node : *tilesets) {
        TTiledTileset tileset;
        const std::string what = "tileset " + std::to_string(map->tilesets.size() + 1);
        TFields tf(node, what, problem);
        if (!TakeItem(budget, what, problem, sizeof(TTiledTileset)) ||
            !tf.Int("firstgid", tileset.firstGid) ||
            !CheckFirstGid(tf.Find("firstgid") != nullptr, tileset.firstGid, map->tilesets.size(),
                           problem) ||
            !tf.String("source", tileset.source)) {
          return nullptr;
        }
        // A tileset in its own file is read by the caller.
        if (tileset.source.empty() && !ReadTilesetObject(node, tileset, budget, problem)) {
          return nullptr;
        }
        map->tilesets.push_back(std::move(tileset));
      }
    }
    if (const TTree* layers = f.Find("layers")) {
      if (!ReadLayers(*layers, "the map", map->layers, budget, 0, problem)) return nullptr;
    }
    return map;
  } catch (const std::bad_alloc&) {
    throw;  // the caller's to tell
  } catch (const std::exception& e) {
    problem = std::string("not a Tiled map: ") + e.what();
  }
  return nullptr;
}

std::unique_ptr<TTiledTileset> ReadJsonTileset(std::string_view text, TReadBudget& budget,
                                               std::string& problem) {
  try {
    TTreeBuilder tree(budget, "a tileset", problem);
    if (!tree.Parse(text)) return nullptr;
    const TTree& doc = tree.Root();
    auto tileset = std::make_unique<TTiledTileset>();
    if (!ReadTilesetObject(doc, *tileset, budget, problem)) return nullptr;
    return tileset;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {
    problem = std::string("not a tileset: ") + e.what();
  }
  return nullptr;
}

}  // namespace vantor::tiled

namespace vantor {

std::string WriteTsj(const TTiledTileset& tileset) {
  tiled::json out = tiled::TilesetBodyJson(tileset);
  out["type"] = "tileset";
  return out.dump(1, ' ', false, tiled::json::error_handler_t::replace);
}

std::string WriteTiledJson(const TTiledMap& map, TTiledDataFormat format) {
  using tiled::json;
  json out = json::object();
  out["type"] = "map";
  out["version"] = "1.8";
  out["orientation"] = map.orientation;
  out["renderorder"] = map.renderOrder;
  out["width"] = map.width;
  out["height"] = map.height;
  out["tilewidth"] = map.tileWidth;
  out["tileheight"] = map.tileHeight;
  out["infinite"] = map.infinite;
  if (!map.backgroundColor.empty()) out["backgroundcolor"] = map.backgroundColor;
  out["nextlayerid"] = map.nextLayerId;
  out["nextobjectid"] = map.nextObjectId;
  if (!map.properties.empty()) out["properties"] = tiled::PropertiesJson(map.properties);
  json tilesets = json::array();
  for (const TTiledTileset& t : map.tilesets) tilesets.push_back(tiled::TilesetJson(t));
  out["tilesets"] = std::move(tilesets);
  json layers = json::array();
  for (const TTiledLayer& layer : map.layers) {
    json j;
    if (!tiled::LayerJson(layer, format, j)) return {};
    layers.push_back(std::move(j));
  }
  out["layers"] = std::move(layers);
  return out.dump(1, ' ', false, json::error_handler_t::replace);
}

}  // namespace vantor
