// TMX and TSX: Tiled's XML formats, read with pugixml.
#include <algorithm>
#include <cstring>
#include <new>
#include <pugixml.hpp>

#include "formats/tiled_internal.h"
#include "formats/tiled_map.h"
#include "platform/path.h"

namespace vantor {

namespace {

using namespace tiled;

// What the text would make pugixml build: its nodes (the document, elements, text and CDATA)
// and attributes. Counted from the characters, so a little more than it builds for text
// that is not XML.
struct TXmlShape {
  // Starts at 1 for the document node itself, so even an empty text is charged for one node.
  int64_t nodes = 1;
  int64_t attributes = 0;
};

// The bytes pugixml's document takes for each node and attribute on a 64-bit system
// (measured: 1 GiB for 16 Mi empty elements).
constexpr int64_t kXmlNodeBytes = 64;
// LoadRoot multiplies the counts by these sizes: a text with one empty element and one attribute
// has 2 nodes (document and element) and 1 attribute, so 2 * 64 + 40 = 168 bytes.
constexpr int64_t kXmlAttributeBytes = 40;

// True when the text is UTF-16 or UTF-32, where pugixml converts it and zero bytes are part
// of characters.
bool WideText(std::string_view text) {
  // Without a byte order mark the first character gives it away: "<" is 3C 00 in little-endian
  // UTF-16 and 00 3C in big-endian, so a zero among the first two bytes means wide text. The
  // length test comes first because both bytes are read.
  return text.size() >= 2 && (text[0] == '\0' || text[1] == '\0' ||
                              text.substr(0, 2) == "\xFE\xFF" || text.substr(0, 2) == "\xFF\xFE");
}

// The offset of a character reference to code point 0 ("&#0;", "&#x00;") in `text` from
// `from` to `to`, or npos.
size_t FindNulReference(std::string_view text, size_t from, size_t to) {
  // Cuts off only the tail, so that `from` and the offset returned still count from the start of
  // the whole text, and a reference that would need characters at or after `to` is not found.
  text = text.substr(0, to);
  for (size_t at = text.find("&#", from); at < to; at = text.find("&#", at + 2)) {
    size_t i = at + 2;
    const bool hex = i < to && text[i] == 'x';
    if (hex) ++i;
    // Skips the zeros and then looks at what stopped the run. "&#x00;" stops at the semicolon and
    // is a NUL; "&#0065;" stops at the 6 and is an ordinary character.
    const size_t digits = i;
    while (i < to && text[i] == '0') ++i;
    // At least one zero must have been skipped, or "&#;" would pass for a reference to NUL.
    if (i > digits && i < to && text[i] == ';') return at;
  }
  return std::string_view::npos;
}

// Looks over the text before pugixml builds anything of it: counts what it would build,
// refuses elements nested deeper than kTiledMaxNesting and the NUL, which XML does not allow
// and which would end pugixml's strings early (`what`: "not a Tiled map").
bool ScanXml(std::string_view text, const char* what, TXmlShape& shape, std::string& problem) {
  const bool wide = WideText(text);
  // Returns false so that a caller can set the message and fail in one return statement.
  auto nulAt = [&](size_t at, const char* form) {
    problem = std::string(what) + ": " + form + " at byte " + std::to_string(at) +
              ", which XML does not allow";
    return false;
  };
  // In wide text zero bytes are halves of ordinary characters, so neither this test nor the one
  // for references is applied there.
  if (const size_t at = text.find('\0'); !wide && at != std::string_view::npos) {
    return nulAt(at, "a NUL byte");
  }
  // Text and attribute values are where a reference makes a character.
  auto references = [&](size_t from, size_t to) {
    // True means that the range holds no such reference and the scan may go on.
    const size_t at = wide ? std::string_view::npos : FindNulReference(text, from, to);
    return at == std::string_view::npos || nulAt(at, "a reference to the NUL character");
  };
  const size_t n = text.size();
  // An unfinished construct moves the scan to the end of the text, which ends the loop without an
  // error of its own; the parse in LoadRoot, which follows, judges the syntax.
  auto skipPast = [&](size_t from, std::string_view end) {
    const size_t at = text.find(end, from);
    return at == std::string_view::npos ? n : at + end.size();
  };
  int depth = 0;
  size_t i = 0;
  while (i < n) {
    // find gives npos when no tag is left; the minimum turns that into n, so that the trailing
    // text is still looked at before the loop ends.
    const size_t open = std::min(text.find('<', i), n);
    if (!references(i, open)) return false;
    // One run of text makes one node however long it is, hence the break at the first character
    // that is not a space. A run of nothing but spaces adds none, as pugixml drops those by
    // default.
    for (size_t k = i; k < open; ++k) {
      if (!IsTextSpace(text[k])) {
        ++shape.nodes;  // a text node
        break;
      }
    }
    if (open == n) break;
    const std::string_view rest = text.substr(open);
    if (rest.starts_with("<!--")) {
      // The search starts after the four opening characters, so that their dashes cannot serve as
      // part of the closing mark. Comments add nothing to the counts because pugixml's default
      // options leave them out of the tree; the same goes for processing instructions and the
      // document type.
      i = skipPast(open + 4, "-->");
    } else if (rest.starts_with("<![CDATA[")) {
      ++shape.nodes;
      // References are not looked for in here, since CDATA is taken literally: "&#0;" stays four
      // characters of text.
      i = skipPast(open + 9, "]]>");
    } else if (rest.starts_with("<?")) {
      i = skipPast(open + 2, "?>");
    } else if (rest.starts_with("<!")) {
      // A document type, with its internal subset in brackets.
      int brackets = 0;
      // A ">" inside the brackets ends a declaration of the subset, not the document type. In
      // "[<!ELEMENT a ANY>]>" the first ">" is met with brackets at 1 and passed over, the second
      // with brackets at 0 and ends the loop.
      for (i = open + 2; i < n && (text[i] != '>' || brackets > 0); ++i) {
        brackets += text[i] == '[' ? 1 : text[i] == ']' ? -1 : 0;
      }
      i = std::min(i + 1, n);
    } else if (rest.starts_with("</")) {
      --depth;
      i = skipPast(open + 2, ">");
    } else {
      ++shape.nodes;
      // Holds the quote character that opened the current attribute value, or 0 outside values.
      // While it is set, "=", ">" and the other kind of quote are plain characters, so a value
      // such as "a=b>c" neither adds an attribute nor ends the tag.
      char quote = 0;
      size_t valueStart = 0;
      size_t k = open + 1;
      for (; k < n; ++k) {
        const char c = text[k];
        if (quote) {
          if (c == quote) {
            quote = 0;
            // Checked when the value closes, because its end is known only then.
            if (!references(valueStart, k)) return false;
          }
        } else if (c == '"' || c == '\'') {
          quote = c;
          valueStart = k + 1;
        } else if (c == '=') {
          ++shape.attributes;
        } else if (c == '>') {
          break;
        }
      }
      // A slash before the ">" marks an empty element, which opens no level: the test stops before
      // depth is raised. With a limit of 100 the 101st element open at once is refused, while an
      // empty element inside the 100th still passes.
      if (k < n && text[k - 1] != '/' && ++depth > kTiledMaxNesting) {
        problem = "its elements nest more than " + std::to_string(kTiledMaxNesting) +
                  " deep, deeper than this program reads";
        return false;
      }
      i = std::min(k + 1, n);
    }
  }
  return true;
}

// False with `problem` set when an element gives an attribute twice, which XML does not
// allow and of which pugixml would keep both; `names` is room to sort them in.
bool CheckAttributesDiffer(pugi::xml_node node, const char* what, std::vector<const char*>& names,
                           std::string& problem) {
  // LoadRoot passes the same vector for every element, so its storage is reused from one to the
  // next instead of allocated again.
  names.clear();
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    names.push_back(a.name());
  }
  if (names.size() < 2) return true;
  // Sorting puts equal names side by side, so comparing neighbours is enough: b, a, b becomes a,
  // b, b and the last pair matches. The texts must be compared with strcmp, as two equal names are
  // different pointers.
  std::sort(names.begin(), names.end(),
            [](const char* x, const char* y) { return std::strcmp(x, y) < 0; });
  for (size_t k = 1; k < names.size(); ++k) {
    if (std::strcmp(names[k - 1], names[k]) != 0) continue;
    // pugixml tells where the element's name starts, after its "<".
    const ptrdiff_t at = std::max<ptrdiff_t>(node.offset_debug() - 1, 0);
    problem = std::string(what) + ": <" + EscapedName(node.name()) + "> at byte " +
              std::to_string(at) + " gives attribute " + Quoted(names[k]) + " twice";
    return false;
  }
  return true;
}

// A pugixml document of a text, parsed in place, whose memory the budget holds while it
// lives.
class TXmlDocument {
 public:
  // The budget is kept by reference and used again in the destructor, so it must outlive the
  // document.
  explicit TXmlDocument(TReadBudget& budget) : budget_(budget) {}
  ~TXmlDocument() { GiveBytes(budget_, taken_); }
  // A copy would carry the same taken_ and give the same bytes back a second time.
  TXmlDocument(const TXmlDocument&) = delete;
  TXmlDocument& operator=(const TXmlDocument&) = delete;

  // The document's root element of that name; null with `problem` set ("not <what>: ...")
  // when the text is not XML, has no such root, or is more than the budget allows. The text
  // is parsed in place: it must outlive the document, and is changed.
  pugi::xml_node LoadRoot(std::string& text, const char* element, const char* what,
                          std::string& problem) {
    const std::string notWhat = std::string("not ") + what;
    TXmlShape shape;
    // The scan has to come before the parse: it yields the counts that the budget is charged with,
    // and once pugixml has run the memory is already in use.
    if (!ScanXml(text, notWhat.c_str(), shape, problem)) return {};
    const int64_t bytes = shape.nodes * kXmlNodeBytes + shape.attributes * kXmlAttributeBytes;
    if (!TakeBytes(budget_, bytes,
                   "its " + std::to_string(shape.nodes) + " XML nodes and " +
                       std::to_string(shape.attributes) + " attributes",
                   problem)) {
      return {};
    }
    // Set only after the budget has granted the bytes, so the destructor returns exactly what was
    // taken: nothing after a refusal, the full amount when the parse below fails.
    taken_ = bytes;
    const pugi::xml_parse_result parsed = doc_.load_buffer_inplace(text.data(), text.size());
    if (!parsed) {
      problem = notWhat + ": " + parsed.description() + " at byte " + std::to_string(parsed.offset);
      return {};
    }
    std::vector<const char*> names;
    // Visits each element before its children without recursion: down to the first child if there
    // is one, otherwise up through the parents until one has a next sibling. Climbing past the
    // document node leaves a null node, which ends the loop.
    for (pugi::xml_node node = doc_.first_child(); node;) {
      if (!CheckAttributesDiffer(node, notWhat.c_str(), names, problem)) return {};
      if (node.first_child()) {
        node = node.first_child();
        continue;
      }
      while (node && !node.next_sibling()) node = node.parent();
      if (node) node = node.next_sibling();
    }
    // Looks among the top-level nodes alone, so an element of that name deeper in the tree does
    // not count as the root.
    const pugi::xml_node root = doc_.child(element);
    if (!root) problem = notWhat + ": no <" + element + "> element";
    return root;
  }

 private:
  pugi::xml_document doc_;
  TReadBudget& budget_;
  int64_t taken_ = 0;
};

// Reads attributes into numbers; an attribute that is there but no number is a problem.
class TAttributes {
 public:
  // Both the node's tree and the string behind `problem` must outlive this reader, which holds a
  // handle and a reference to them.
  TAttributes(pugi::xml_node node, std::string what, std::string& problem)
      : node_(node), what_(std::move(what)), problem_(problem) {}

  // An attribute that is missing counts as success and leaves `value` untouched, so the field
  // keeps the default its struct gives it: a map without nextlayerid gets 1. A caller that needs
  // the attribute must test for it separately.
  template <typename T>
  bool Number(const char* name, T& value) {
    const pugi::xml_attribute a = node_.attribute(name);
    if (!a) return true;
    if (ParseNumber(std::string_view(a.value()), value)) return true;
    problem_ = what_ + ": " + name + " " + QuotedNumber(a.value()) + " is not a number";
    return false;
  }
  // Takes 1, true, 0 and false in exactly these spellings; as with Number, a missing attribute
  // keeps the value already there.
  bool Bool(const char* name, bool& value) {
    const pugi::xml_attribute a = node_.attribute(name);
    if (!a) return true;
    const std::string_view v = a.value();
    if (v == "1" || v == "true") {
      value = true;
    } else if (v == "0" || v == "false") {
      value = false;
    } else {
      problem_ = what_ + ": " + name + " " + QuotedNumber(a.value()) + " is not 0 or 1";
      return false;
    }
    return true;
  }
  // Gives "" for a missing attribute as well as for an empty one; callers that must tell them
  // apart ask the node first.
  std::string Text(const char* name) const { return node_.attribute(name).value(); }

 private:
  pugi::xml_node node_;
  std::string what_;
  std::string& problem_;
};

// The properties of `parent`, which messages call `what`.
bool ReadProperties(pugi::xml_node parent, const std::string& what, TTiledProperties& out,
                    TReadBudget& budget, std::string& problem) {
  // pugixml answers a missing child with a null node that has no children, so a parent without
  // properties simply skips the loop.
  for (pugi::xml_node p : parent.child("properties").children("property")) {
    // The budget is asked before the property is built, here and for the other items, so that a
    // refusal comes before the memory is used.
    if (!TakeItem(budget, what, problem, sizeof(TTiledProperty))) return false;
    TTiledProperty property;
    property.name = p.attribute("name").value();
    // Without the attribute the struct's own default, "string", stands. WriteProperties relies on
    // this when it leaves that type out.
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
  const std::string what = TilesetLabel(node.attribute("name").value());
  TAttributes a(node, what, problem);
  t.name = a.Text("name");
  if (!a.Number("tilewidth", t.tileWidth) || !a.Number("tileheight", t.tileHeight) ||
      !a.Number("tilecount", t.tileCount) || !a.Number("columns", t.columns)) {
    return false;
  }
  // Absent in an image collection, where each tile brings its own image element; `image` then
  // stays empty, which WriteTilesetBody uses to recognise a collection.
  if (pugi::xml_node image = node.child("image")) {
    TAttributes ia(image, what, problem);
    t.image = ia.Text("source");
    if (!ia.Number("width", t.imageWidth) || !ia.Number("height", t.imageHeight)) return false;
  }
  if (!ReadProperties(node, what, t.properties, budget, problem)) return false;
  for (pugi::xml_node tile : node.children("tile")) {
    // The label goes by the tile's position until the id has been read; from then on `label` names
    // both.
    const std::string unnamed = ItemLabel(what, "tile", t.tiles.size(), std::nullopt);
    if (!TakeItem(budget, unnamed, problem, sizeof(TTiledTile))) return false;
    TTiledTile out;
    TAttributes ta(tile, unnamed, problem);
    // Number accepts a missing attribute and would leave id at 0, a valid tile, so presence is
    // tested on its own.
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

// The layer's width and height must be set and accepted by TakeLayerCells beforehand: the number
// of cells the data must fill is derived from them.
bool ReadLayerData(pugi::xml_node data, TTiledLayer& layer, std::string& problem) {
  const std::string_view encoding = data.attribute("encoding").value();
  // Tested before the encoding, because chunks sit inside a data element that may name any of the
  // encodings handled below.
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
  // From here each tile element is one cell, row after row: a layer of 3 by 2 needs exactly 6. A
  // missing gid stands for an empty cell, 0.
  layer.gids.clear();
  layer.gids.reserve(cells);
  for (pugi::xml_node tile : data.children("tile")) {
    // Tested before the cell is added, so the seventh tile of a 3 by 2 layer fails at once and the
    // vector does not outgrow its reservation.
    if (layer.gids.size() == cells) {
      problem =
          LayerLabel(layer) + ": its data holds more than " + std::to_string(cells) + " cells";
      return false;
    }
    uint32_t gid = 0;
    if (tile.attribute("gid") &&
        !ParseNumber(std::string_view(tile.attribute("gid").value()), gid)) {
      problem = LayerLabel(layer) + ": " + CellLabel(layer.gids.size(), layer.width) + ": gid " +
                QuotedNumber(tile.attribute("gid").value()) + " is not a tile id";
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

// Fills `o`, whose fields must still hold their defaults, as attributes that are missing leave
// them alone. `index` is the object's place in its layer, used in messages.
bool ReadObject(pugi::xml_node node, const std::string& layerLabel, size_t index, TTiledObject& o,
                TReadBudget& budget, std::string& problem) {
  int id = 0;
  // The id is read here just for the label, and a failure is no error yet; the label then goes by
  // index alone. The strict reading by a.Number below reports an id that is no number.
  const bool named = ParseNumber(std::string_view(node.attribute("id").value()), id);
  const std::string what =
      ItemLabel(layerLabel, "object", index, named ? std::optional<int>(id) : std::nullopt);
  if (!TakeItem(budget, what, problem, sizeof(TTiledObject))) return false;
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
  // The first match decides, and an object with none of these children, a tile object included,
  // stays a Rectangle. Only the kind of shape is kept; the points of a polygon or polyline and the
  // wording of a text are not.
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

// Reads the layers directly under `parent` and calls itself for groups, with `depth` one higher
// each time. It walks all children in document order rather than one kind after another, since the
// order among the kinds is the drawing order.
bool ReadLayers(pugi::xml_node parent, std::vector<TTiledLayer>& out, TReadBudget& budget,
                int depth, std::string& problem) {
  for (pugi::xml_node node : parent.children()) {
    const TLayerKindNames* names = KindNamed(node.name(), &TLayerKindNames::tmx);
    if (!names) continue;  // tilesets, properties, anything else
    TTiledLayer layer;
    layer.kind = names->kind;
    layer.name = node.attribute("name").value();
    // Kind and name are filled in first, as the label is made from the layer alone.
    const std::string what = LayerLabel(layer);
    TAttributes a(node, what, problem);
    if (!TakeItem(budget, what, problem, sizeof(TTiledLayer)) || !a.Number("id", layer.id) ||
        !a.Bool("visible", layer.visible) || !a.Number("offsetx", layer.offsetX) ||
        !a.Number("offsety", layer.offsetY) ||
        !ReadProperties(node, what, layer.properties, budget, problem)) {
      return false;
    }
    switch (layer.kind) {
      case TTiledLayerKind::Tiles: {
        // The size must be read and the cells accepted before ReadLayerData runs, which reserves
        // room for width times height cells on the word of the file.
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
        // "topdown" is Tiled's own default, written out here so that `drawOrder` of an object
        // layer is set even if the file leaves it out.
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
        // The depth is checked before the call, so a group that is too deep is refused before any
        // of its children are read.
        if (!CheckGroupDepth(layer, depth, problem) ||
            !ReadLayers(node, layer.layers, budget, depth + 1, problem)) {
          return false;
        }
        break;
      // Image layers keep their place in the order and the common fields read above; their picture
      // is not kept.
      case TTiledLayerKind::Image:
        break;
    }
    out.push_back(std::move(layer));
  }
  return true;
}

// ---- writing ------------------------------------------------------------------------

void Attr(std::string& out, std::string_view name, std::string_view value) {
  // Begins with the space that separates attributes, so callers leave the tag open and append one
  // attribute after another before they close it.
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
    // The default type is left out, and ReadProperties puts it back.
    if (p.type != "string") Attr(out, "type", p.type);
    Attr(out, "value", p.value);
    out += "/>\n";
  }
  out += indent;
  out += "</properties>\n";
}

// The attributes and children of a tileset element, after its opening name.
void WriteTilesetBody(std::string& out, const TTiledTileset& t, std::string_view indent) {
  // The caller has already written the opening name and any attributes of its own, such as
  // firstgid or version, and must write the closing tag after this returns.
  Attr(out, "name", t.name);
  Attr(out, "tilewidth", t.tileWidth);
  Attr(out, "tileheight", t.tileHeight);
  Attr(out, "tilecount", t.tileCount);
  Attr(out, "columns", t.columns);
  out += ">\n";
  const std::string inner = std::string(indent) + " ";
  WriteProperties(out, t.properties, inner);
  // An image collection, known by having tiles but neither columns nor a picture of its own, gets
  // the grid element that Tiled writes for one. ReadTilesetElement passes over it, so it has no
  // effect on reading back.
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
    // Written as "type" whichever of the two names it was read from, in keeping with the version
    // 1.8 that the documents declare.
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

// Fields that hold the default of TTiledObject are left out where the tests below say so;
// ReadObject then leaves them at that same value.
void WriteObject(std::string& out, const TTiledObject& o) {
  out += "  <object";
  Attr(out, "id", o.id);
  if (!o.name.empty()) Attr(out, "name", o.name);
  if (!o.type.empty()) Attr(out, "type", o.type);
  if (!o.templateFile.empty()) Attr(out, "template", o.templateFile);
  // Widened to 64 bits so that a set top bit stays part of a positive number: tile 1 flipped
  // horizontally, 0x80000001, is written as 2147483649.
  if (o.gid != 0) Attr(out, "gid", int64_t{o.gid});
  AttrNumber(out, "x", o.x);
  AttrNumber(out, "y", o.y);
  if (o.width != 0) AttrNumber(out, "width", o.width);
  if (o.height != 0) AttrNumber(out, "height", o.height);
  if (o.rotation != 0) AttrNumber(out, "rotation", o.rotation);
  // The literal 0 is an int and so picks the int64_t overload of Attr, not the one for text.
  if (!o.visible) Attr(out, "visible", 0);
  const bool shape = o.shape == TTiledShape::Point || o.shape == TTiledShape::Ellipse;
  // With neither properties nor a shape element to hold, the object is written as an empty
  // element.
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

// False when a layer's cells cannot be encoded, also from inside a group; `out` then ends in the
// middle of an element and must be thrown away, as WriteTmx does.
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
    // A compression set together with CSV is not named in the file, as it applies to base64 alone.
    if (format.base64 && format.compression != TTiledCompression::None) {
      Attr(out, "compression", CompressionName(format.compression));
    }
    out += ">";
    out += data;
    out += "</data>\n";
  }
  // Both loops run for every kind of layer and rely on `objects` and `layers` being empty where
  // the kind has no use for them, as ReadLayers leaves them.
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

// Parses `text` in place and so changes it. The strings of the tileset are copies, which lets it
// outlive both `doc` and the text; the tree's bytes go back to the budget when this returns.
std::unique_ptr<TTiledTileset> tiled::ReadTsxTileset(std::string& text, TReadBudget& budget,
                                                     std::string& problem) {
  TXmlDocument doc(budget);
  const pugi::xml_node node = doc.LoadRoot(text, "tileset", "a tileset", problem);
  if (!node) return nullptr;
  auto tileset = std::make_unique<TTiledTileset>();
  if (!ReadTilesetElement(node, *tileset, budget, problem)) return nullptr;
  return tileset;
}

std::unique_ptr<TTiledMap> tiled::ReadTmxMap(std::string& text, TReadBudget& budget,
                                             std::string& problem) {
  TXmlDocument doc(budget);
  const pugi::xml_node node = doc.LoadRoot(text, "map", "a Tiled map", problem);
  if (!node) return nullptr;
  auto map = std::make_unique<TTiledMap>();
  TAttributes a(node, "the map", problem);
  // These two are tested for first because Text would replace their defaults, "orthogonal" and
  // "right-down", with "". For the background colour "" is the right value when there is none.
  if (node.attribute("orientation")) map->orientation = a.Text("orientation");
  if (node.attribute("renderorder")) map->renderOrder = a.Text("renderorder");
  map->backgroundColor = a.Text("backgroundcolor");
  // The chain stops at the first failure, whose message is the one reported. CheckFinite must come
  // after `infinite` has been read, and it runs before any layer is.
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
    // Number leaves firstGid at 1 when the attribute is missing, so CheckFirstGid is told
    // separately whether it was there.
    if (!TakeItem(budget, what, problem, sizeof(TTiledTileset)) ||
        !ta.Number("firstgid", tileset.firstGid) ||
        !CheckFirstGid(bool(ts.attribute("firstgid")), tileset.firstGid, map->tilesets.size(),
                       problem)) {
      return nullptr;
    }
    // A tileset in its own file is read by the caller.
    tileset.source = ta.Text("source");
    // For a tileset in its own file just firstGid and source are set here; the remaining fields
    // keep their defaults until the caller fills them in.
    if (tileset.source.empty() && !ReadTilesetElement(ts, tileset, budget, problem)) {
      return nullptr;
    }
    map->tilesets.push_back(std::move(tileset));
  }
  // Group depth counts from 0 at the map's own layers.
  if (!ReadLayers(node, map->layers, budget, 0, problem)) return nullptr;
  return map;
}

// Returns an empty string when a layer cannot be encoded, so callers must check for that before
// they write the result anywhere.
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
    // The other fields are left out even if a reader has filled them in from the tileset's file,
    // which stays the one place that holds them.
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

// Nothing here can fail, unlike WriteTmx, since a tileset has no cells to encode.
std::string WriteTsx(const TTiledTileset& tileset) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tileset version=\"1.8\"";
  WriteTilesetBody(out, tileset, "");
  out += "</tileset>\n";
  return out;
}

}  // namespace vantor
