// TMX and TSX: Tiled's XML formats, read with pugixml.
#include <algorithm>
#include <new>
#include <pugixml.hpp>

#include "formats/tiled_internal.h"
#include "formats/tiled_map.h"

namespace vantor {

namespace {

using namespace tiled;

// The document's root element of that name; null with `problem` set ("not a <what>: ...")
// when the text is not XML or has no such root.
pugi::xml_node LoadRoot(pugi::xml_document& doc, std::string_view text, const char* element,
                        const char* what, std::string& problem) {
  const pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
  if (!parsed) {
    problem = std::string("not ") + what + ": " + parsed.description() + " at byte " +
              std::to_string(parsed.offset);
    return {};
  }
  const pugi::xml_node root = doc.child(element);
  if (!root) problem = std::string("not ") + what + ": no <" + element + "> element";
  return root;
}

// Reads attributes into numbers; an attribute that is there but no number is a problem.
class TAttributes {
 public:
  TAttributes(pugi::xml_node node, std::string what, std::string& problem)
      : node_(node), what_(std::move(what)), problem_(problem) {}

  template <typename T>
  bool Number(const char* name, T& value) {
    const pugi::xml_attribute a = node_.attribute(name);
    if (!a) return true;
    if (ParseNumber(std::string_view(a.value()), value)) return true;
    problem_ = what_ + ": " + name + " '" + a.value() + "' is not a number";
    return false;
  }
  bool Bool(const char* name, bool& value) {
    const pugi::xml_attribute a = node_.attribute(name);
    if (!a) return true;
    const std::string_view v = a.value();
    if (v == "1" || v == "true") {
      value = true;
    } else if (v == "0" || v == "false") {
      value = false;
    } else {
      problem_ = what_ + ": " + name + " '" + a.value() + "' is not 0 or 1";
      return false;
    }
    return true;
  }
  std::string Text(const char* name) const { return node_.attribute(name).value(); }

 private:
  pugi::xml_node node_;
  std::string what_;
  std::string& problem_;
};

// The properties of `parent`, which messages call `what`.
bool ReadProperties(pugi::xml_node parent, const std::string& what, TTiledProperties& out,
                    TReadBudget& budget, std::string& problem) {
  for (pugi::xml_node p : parent.child("properties").children("property")) {
    if (!TakeItem(budget, what, problem)) return false;
    TTiledProperty property;
    property.name = p.attribute("name").value();
    if (pugi::xml_attribute t = p.attribute("type")) property.type = t.value();
    // Text with line breaks is the element's content instead of the value attribute.
    property.value = p.attribute("value") ? p.attribute("value").value() : p.text().get();
    out.push_back(std::move(property));
  }
  return true;
}

// A tileset element of a TSX file or embedded in a map (its firstgid and source apart).
bool ReadTilesetElement(pugi::xml_node node, TTiledTileset& t, TReadBudget& budget,
                        std::string& problem) {
  const std::string what = "tileset '" + std::string(node.attribute("name").value()) + "'";
  TAttributes a(node, what, problem);
  t.name = a.Text("name");
  if (!a.Number("tilewidth", t.tileWidth) || !a.Number("tileheight", t.tileHeight) ||
      !a.Number("tilecount", t.tileCount) || !a.Number("columns", t.columns)) {
    return false;
  }
  if (pugi::xml_node image = node.child("image")) {
    TAttributes ia(image, what, problem);
    t.image = ia.Text("source");
    if (!ia.Number("width", t.imageWidth) || !ia.Number("height", t.imageHeight)) return false;
  }
  if (!ReadProperties(node, what, t.properties, budget, problem)) return false;
  for (pugi::xml_node tile : node.children("tile")) {
    const std::string unnamed = ItemLabel(what, "tile", t.tiles.size(), std::nullopt);
    if (!TakeItem(budget, unnamed, problem)) return false;
    TTiledTile out;
    TAttributes ta(tile, unnamed, problem);
    if (!tile.attribute("id") || !ta.Number("id", out.id) || out.id < 0) {
      problem = unnamed + " has no id or a negative one";
      return false;
    }
    const std::string label = ItemLabel(what, "tile", t.tiles.size(), out.id);
    out.type = tile.attribute("type") ? ta.Text("type") : ta.Text("class");
    if (!ReadProperties(tile, label, out.properties, budget, problem)) return false;
    if (pugi::xml_node image = tile.child("image")) {
      TAttributes ia(image, label, problem);
      out.image = ia.Text("source");
      if (!ia.Number("width", out.imageWidth) || !ia.Number("height", out.imageHeight)) {
        return false;
      }
    }
    t.tiles.push_back(std::move(out));
  }
  return true;
}

bool ReadLayerData(pugi::xml_node data, TTiledLayer& layer, std::string& problem) {
  const std::string_view encoding = data.attribute("encoding").value();
  if (data.child("chunk")) {
    problem = ChunksProblem(layer);
    return false;
  }
  if (encoding == "csv") return GidsFromCsv(data.text().get(), layer, problem);
  if (encoding == "base64") {
    return GidsFromBase64(data.text().get(), data.attribute("compression").value(), layer, problem);
  }
  if (!encoding.empty()) {
    problem = EncodingProblem(layer, encoding);
    return false;
  }
  // Tiled's oldest form: one <tile gid="..."/> per cell.
  const size_t cells = static_cast<size_t>(layer.width) * static_cast<size_t>(layer.height);
  layer.gids.clear();
  layer.gids.reserve(cells);
  for (pugi::xml_node tile : data.children("tile")) {
    if (layer.gids.size() == cells) {
      problem =
          LayerLabel(layer) + ": its data holds more than " + std::to_string(cells) + " cells";
      return false;
    }
    uint32_t gid = 0;
    if (tile.attribute("gid") &&
        !ParseNumber(std::string_view(tile.attribute("gid").value()), gid)) {
      problem = LayerLabel(layer) + ": " + CellLabel(layer.gids.size(), layer.width) + ": gid '" +
                tile.attribute("gid").value() + "' is not a tile id";
      return false;
    }
    layer.gids.push_back(gid);
  }
  if (layer.gids.size() != cells) {
    problem = CellCountProblem(layer, "", layer.gids.size());
    return false;
  }
  return true;
}

bool ReadObject(pugi::xml_node node, const std::string& layerLabel, size_t index, TTiledObject& o,
                TReadBudget& budget, std::string& problem) {
  int id = 0;
  const bool named = ParseNumber(std::string_view(node.attribute("id").value()), id);
  const std::string what =
      ItemLabel(layerLabel, "object", index, named ? std::optional<int>(id) : std::nullopt);
  if (!TakeItem(budget, what, problem)) return false;
  TAttributes a(node, what, problem);
  o.name = a.Text("name");
  // Tiled 1.9 calls it class; 1.8 and 1.10 type.
  o.type = node.attribute("type") ? a.Text("type") : a.Text("class");
  o.templateFile = a.Text("template");
  if (!a.Number("id", o.id) || !a.Number("x", o.x) || !a.Number("y", o.y) ||
      !a.Number("width", o.width) || !a.Number("height", o.height) ||
      !a.Number("rotation", o.rotation) || !a.Number("gid", o.gid) ||
      !a.Bool("visible", o.visible)) {
    return false;
  }
  if (node.child("point")) {
    o.shape = TTiledShape::Point;
  } else if (node.child("ellipse")) {
    o.shape = TTiledShape::Ellipse;
  } else if (node.child("polygon")) {
    o.shape = TTiledShape::Polygon;
  } else if (node.child("polyline")) {
    o.shape = TTiledShape::Polyline;
  } else if (node.child("text")) {
    o.shape = TTiledShape::Text;
  }
  return ReadProperties(node, what, o.properties, budget, problem);
}

bool ReadLayers(pugi::xml_node parent, std::vector<TTiledLayer>& out, TReadBudget& budget,
                int depth, std::string& problem) {
  for (pugi::xml_node node : parent.children()) {
    const TLayerKindNames* names = KindNamed(node.name(), &TLayerKindNames::tmx);
    if (!names) continue;  // tilesets, properties, anything else
    TTiledLayer layer;
    layer.kind = names->kind;
    layer.name = node.attribute("name").value();
    const std::string what = LayerLabel(layer);
    TAttributes a(node, what, problem);
    if (!TakeItem(budget, what, problem) || !a.Number("id", layer.id) ||
        !a.Bool("visible", layer.visible) || !a.Number("offsetx", layer.offsetX) ||
        !a.Number("offsety", layer.offsetY) ||
        !ReadProperties(node, what, layer.properties, budget, problem)) {
      return false;
    }
    switch (layer.kind) {
      case TTiledLayerKind::Tiles: {
        if (!a.Number("width", layer.width) || !a.Number("height", layer.height) ||
            !TakeLayerCells(layer, budget, problem)) {
          return false;
        }
        const pugi::xml_node data = node.child("data");
        if (!data) {
          problem = LayerLabel(layer) + " has no data";
          return false;
        }
        if (!ReadLayerData(data, layer, problem)) return false;
        break;
      }
      case TTiledLayerKind::Objects:
        layer.drawOrder = node.attribute("draworder") ? a.Text("draworder") : "topdown";
        for (pugi::xml_node object : node.children("object")) {
          TTiledObject o;
          if (!ReadObject(object, what, layer.objects.size(), o, budget, problem)) {
            return false;
          }
          layer.objects.push_back(std::move(o));
        }
        break;
      case TTiledLayerKind::Group:
        if (!CheckGroupDepth(layer, depth, problem) ||
            !ReadLayers(node, layer.layers, budget, depth + 1, problem)) {
          return false;
        }
        break;
      case TTiledLayerKind::Image:
        break;
    }
    out.push_back(std::move(layer));
  }
  return true;
}

// ---- writing ------------------------------------------------------------------------

void Attr(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  AppendXmlEscaped(out, value);
  out += '"';
}
void Attr(std::string& out, std::string_view name, int64_t value) {
  Attr(out, name, std::to_string(value));
}
void AttrNumber(std::string& out, std::string_view name, double value) {
  Attr(out, name, FormatNumber(value));
}

void WriteProperties(std::string& out, const TTiledProperties& properties,
                     std::string_view indent) {
  if (properties.empty()) return;
  out += indent;
  out += "<properties>\n";
  for (const TTiledProperty& p : properties) {
    out += indent;
    out += " <property";
    Attr(out, "name", p.name);
    if (p.type != "string") Attr(out, "type", p.type);
    Attr(out, "value", p.value);
    out += "/>\n";
  }
  out += indent;
  out += "</properties>\n";
}

// The attributes and children of a tileset element, after its opening name.
void WriteTilesetBody(std::string& out, const TTiledTileset& t, std::string_view indent) {
  Attr(out, "name", t.name);
  Attr(out, "tilewidth", t.tileWidth);
  Attr(out, "tileheight", t.tileHeight);
  Attr(out, "tilecount", t.tileCount);
  Attr(out, "columns", t.columns);
  out += ">\n";
  const std::string inner = std::string(indent) + " ";
  WriteProperties(out, t.properties, inner);
  if (t.columns == 0 && !t.tiles.empty() && t.image.empty()) {
    out += inner + "<grid orientation=\"orthogonal\" width=\"1\" height=\"1\"/>\n";
  }
  if (!t.image.empty()) {
    out += inner + "<image";
    Attr(out, "source", t.image);
    Attr(out, "width", t.imageWidth);
    Attr(out, "height", t.imageHeight);
    out += "/>\n";
  }
  for (const TTiledTile& tile : t.tiles) {
    out += inner + "<tile";
    Attr(out, "id", tile.id);
    if (!tile.type.empty()) Attr(out, "type", tile.type);
    out += ">\n";
    WriteProperties(out, tile.properties, inner + " ");
    if (!tile.image.empty()) {
      out += inner + " <image";
      Attr(out, "width", tile.imageWidth);
      Attr(out, "height", tile.imageHeight);
      Attr(out, "source", tile.image);
      out += "/>\n";
    }
    out += inner + "</tile>\n";
  }
}

void WriteObject(std::string& out, const TTiledObject& o) {
  out += "  <object";
  Attr(out, "id", o.id);
  if (!o.name.empty()) Attr(out, "name", o.name);
  if (!o.type.empty()) Attr(out, "type", o.type);
  if (!o.templateFile.empty()) Attr(out, "template", o.templateFile);
  if (o.gid != 0) Attr(out, "gid", int64_t{o.gid});
  AttrNumber(out, "x", o.x);
  AttrNumber(out, "y", o.y);
  if (o.width != 0) AttrNumber(out, "width", o.width);
  if (o.height != 0) AttrNumber(out, "height", o.height);
  if (o.rotation != 0) AttrNumber(out, "rotation", o.rotation);
  if (!o.visible) Attr(out, "visible", 0);
  const bool shape = o.shape == TTiledShape::Point || o.shape == TTiledShape::Ellipse;
  if (o.properties.empty() && !shape) {
    out += "/>\n";
    return;
  }
  out += ">\n";
  WriteProperties(out, o.properties, "   ");
  if (o.shape == TTiledShape::Point) out += "   <point/>\n";
  if (o.shape == TTiledShape::Ellipse) out += "   <ellipse/>\n";
  out += "  </object>\n";
}

bool WriteLayer(std::string& out, const TTiledLayer& layer, TTiledDataFormat format) {
  const std::string_view tag = NamesOf(layer.kind).tmx;
  out += " <";
  out += tag;
  if (layer.kind == TTiledLayerKind::Objects && !layer.drawOrder.empty()) {
    Attr(out, "draworder", layer.drawOrder);
  }
  Attr(out, "id", layer.id);
  Attr(out, "name", layer.name);
  if (layer.kind == TTiledLayerKind::Tiles) {
    Attr(out, "width", layer.width);
    Attr(out, "height", layer.height);
  }
  if (!layer.visible) Attr(out, "visible", 0);
  if (layer.offsetX != 0) AttrNumber(out, "offsetx", layer.offsetX);
  if (layer.offsetY != 0) AttrNumber(out, "offsety", layer.offsetY);
  out += ">\n";
  WriteProperties(out, layer.properties, "  ");
  if (layer.kind == TTiledLayerKind::Tiles) {
    std::string data;
    if (!EncodeLayerData(layer, format, data)) return false;
    out += "  <data";
    Attr(out, "encoding", format.base64 ? "base64" : "csv");
    if (format.base64 && format.compression != TTiledCompression::None) {
      Attr(out, "compression", CompressionName(format.compression));
    }
    out += ">";
    out += data;
    out += "</data>\n";
  }
  for (const TTiledObject& o : layer.objects) WriteObject(out, o);
  for (const TTiledLayer& child : layer.layers) {
    if (!WriteLayer(out, child, format)) return false;
  }
  out += " </";
  out += tag;
  out += ">\n";
  return true;
}

}  // namespace

std::unique_ptr<TTiledTileset> tiled::ReadTsxTileset(std::string_view text, TReadBudget& budget,
                                                     std::string& problem) {
  pugi::xml_document doc;
  const pugi::xml_node node = LoadRoot(doc, text, "tileset", "a tileset", problem);
  if (!node) return nullptr;
  auto tileset = std::make_unique<TTiledTileset>();
  if (!ReadTilesetElement(node, *tileset, budget, problem)) return nullptr;
  return tileset;
}

std::unique_ptr<TTiledMap> tiled::ReadTmxMap(std::string_view text, TReadBudget& budget,
                                             std::string& problem) {
  pugi::xml_document doc;
  const pugi::xml_node node = LoadRoot(doc, text, "map", "a Tiled map", problem);
  if (!node) return nullptr;
  auto map = std::make_unique<TTiledMap>();
  TAttributes a(node, "the map", problem);
  if (node.attribute("orientation")) map->orientation = a.Text("orientation");
  if (node.attribute("renderorder")) map->renderOrder = a.Text("renderorder");
  map->backgroundColor = a.Text("backgroundcolor");
  if (!a.Number("width", map->width) || !a.Number("height", map->height) ||
      !a.Number("tilewidth", map->tileWidth) || !a.Number("tileheight", map->tileHeight) ||
      !a.Bool("infinite", map->infinite) || !a.Number("nextlayerid", map->nextLayerId) ||
      !a.Number("nextobjectid", map->nextObjectId) || !CheckFinite(*map, problem) ||
      !ReadProperties(node, "the map", map->properties, budget, problem)) {
    return nullptr;
  }
  for (pugi::xml_node ts : node.children("tileset")) {
    TTiledTileset tileset;
    const std::string what = "tileset " + std::to_string(map->tilesets.size() + 1);
    TAttributes ta(ts, what, problem);
    if (!TakeItem(budget, what, problem) || !ta.Number("firstgid", tileset.firstGid) ||
        !CheckFirstGid(bool(ts.attribute("firstgid")), tileset.firstGid, map->tilesets.size(),
                       problem)) {
      return nullptr;
    }
    // A tileset in its own file is read by the caller.
    tileset.source = ta.Text("source");
    if (tileset.source.empty() && !ReadTilesetElement(ts, tileset, budget, problem)) {
      return nullptr;
    }
    map->tilesets.push_back(std::move(tileset));
  }
  if (!ReadLayers(node, map->layers, budget, 0, problem)) return nullptr;
  return map;
}

std::string WriteTmx(const TTiledMap& map, TTiledDataFormat format) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.8\"";
  Attr(out, "orientation", map.orientation);
  Attr(out, "renderorder", map.renderOrder);
  Attr(out, "width", map.width);
  Attr(out, "height", map.height);
  Attr(out, "tilewidth", map.tileWidth);
  Attr(out, "tileheight", map.tileHeight);
  Attr(out, "infinite", map.infinite ? 1 : 0);
  if (!map.backgroundColor.empty()) Attr(out, "backgroundcolor", map.backgroundColor);
  Attr(out, "nextlayerid", map.nextLayerId);
  Attr(out, "nextobjectid", map.nextObjectId);
  out += ">\n";
  WriteProperties(out, map.properties, " ");
  for (const TTiledTileset& t : map.tilesets) {
    out += " <tileset";
    Attr(out, "firstgid", t.firstGid);
    if (!t.source.empty()) {
      Attr(out, "source", t.source);
      out += "/>\n";
      continue;
    }
    WriteTilesetBody(out, t, " ");
    out += " </tileset>\n";
  }
  for (const TTiledLayer& layer : map.layers) {
    if (!WriteLayer(out, layer, format)) return {};
  }
  out += "</map>\n";
  return out;
}

std::string WriteTsx(const TTiledTileset& tileset) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tileset version=\"1.8\"";
  WriteTilesetBody(out, tileset, "");
  out += "</tileset>\n";
  return out;
}

}  // namespace vantor
