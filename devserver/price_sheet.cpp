/*
 * Turns price rows into the bytes of an xlsx file, and turns the bytes of an xlsx or csv file back
 * into a grid of cells. On reading, an xlsx package is first rewritten where liborcus could not
 * follow it, then parsed; the parser calls back into Factory, whose Sheet fills the caller's grid
 * and looks up texts in Strings. The zip and spreadsheet libraries are used through file paths
 * here, so the bytes pass through temporary files that are removed afterwards. Writing reports
 * failure by throwing, while reading turns exceptions into an empty result.
 */
#include "price_sheet.h"

#include <orcus/orcus_csv.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/import_interface.hpp>
#include <xlsxwriter.h>

#include <unzip.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace orvanta::devserver::catalog {

namespace {

namespace iface = orcus::spreadsheet::iface;
using orcus::spreadsheet::col_t;
using orcus::spreadsheet::row_t;

// Shared strings of an xlsx file, in their order.
class Strings final : public iface::import_shared_strings
{
public:
    // The returned index is what cells later refer to, so duplicates are kept: dropping one would
    // shift every text after it.
    size_t append(std::string_view s) override
    {
        m_list.emplace_back(s);
        return m_list.size() - 1;
    }
    size_t add(std::string_view s) override
    {
        // A linear search, so each call costs more as the list grows; the first equal text wins.
        for (size_t i = 0; i < m_list.size(); ++i) {
            if (m_list[i] == s)
                return i;
        }
        return append(s);
    }
    // Only the text matters for a price sheet, so the formatting of segments is dropped.
    void set_segment_font(size_t) override {}
    void set_segment_bold(bool) override {}
    void set_segment_italic(bool) override {}
    void set_segment_font_name(std::string_view) override {}
    void set_segment_font_size(double) override {}
    void set_segment_font_color(orcus::spreadsheet::color_elem_t, orcus::spreadsheet::color_elem_t,
                                orcus::spreadsheet::color_elem_t, orcus::spreadsheet::color_elem_t) override
    {
    }
    // A text with mixed formatting arrives in pieces, which are joined until commit_segments
    // stores them as one entry: "Red " and "vase" become "Red vase" under a single index.
    void append_segment(std::string_view s) override { m_segments += s; }
    size_t commit_segments() override
    {
        const size_t id = append(m_segments);
        // Without this the next formatted text would start with the one just stored.
        m_segments.clear();
        return id;
    }

    // An index past the end gives an empty text instead of reading outside the list. The reference
    // holds only until the next append, which may move the strings.
    const std::string& at(size_t index) const
    {
        static const std::string none;
        return index < m_list.size() ? m_list[index] : none;
    }

private:
    std::vector<std::string> m_list;
    std::string m_segments;
};

// The cells of one sheet; formulas are not read (a price sheet has none).
class Sheet final : public iface::import_sheet
{
public:
    // Keeps references only, so the grid and the strings must outlive the sheet.
    Sheet(SheetGrid& grid, const Strings& strings)
        : m_grid(grid)
        , m_strings(strings)
    {
    }
    // The number stays unset even when the text looks like one: "1250" is stored as text, and
    // whoever reads the grid has to parse it.
    void set_auto(row_t row, col_t col, std::string_view s) override
    {
        SheetCell cell{std::string(s), std::nullopt};
        m_grid[{row, col}] = cell;
    }
    void set_string(row_t row, col_t col, orcus::spreadsheet::string_id_t id) override
    {
        // The index is resolved at once, so the text must already be in the list when its cell
        // arrives; otherwise the cell is stored with an empty text.
        m_grid[{row, col}] = SheetCell{m_strings.at(id), std::nullopt};
    }
    void set_value(row_t row, col_t col, double value) override
    {
        std::ostringstream text;
        // The default precision of 6 would turn 1250000 into "1.25e+06". With 15 digits, a
        // 13-digit barcode stored as a number also keeps every figure.
        text.precision(15);
        text << value;
        m_grid[{row, col}] = SheetCell{text.str(), value};
    }
    void set_bool(row_t row, col_t col, bool value) override { m_grid[{row, col}] = SheetCell{value ? "true" : "false", {}}; }
    // A date cell leaves no entry in the grid, so it looks the same as a cell that was never
    // filled.
    void set_date_time(row_t, col_t, int, int, int, int, int, double) override {}
    void set_format(row_t, col_t, size_t) override {}
    void set_format(row_t, col_t, row_t, col_t, size_t) override {}
    void fill_down_cells(row_t, col_t, row_t) override {}
    // The limits of the xlsx format in rows and columns, the same ones that resolve_address
    // checks.
    orcus::spreadsheet::range_size_t get_sheet_size() const override { return {1048576, 16384}; }

private:
    SheetGrid& m_grid;
    const Strings& m_strings;
};

// A1-style addresses ("B7", "A1:I30", "$C$2"), as the sheet's dimension and
// column ranges name them.
class References final : public iface::import_reference_resolver
{
public:
    // Reads the letters as a base 26 number with A as 1, then the digits, and returns both counted
    // from 0. "AB12" gives 1 * 26 + 2 = 28 and 12, so column 27 and row 11.
    orcus::spreadsheet::src_address_t resolve_address(std::string_view address) override
    {
        orcus::spreadsheet::src_address_t result{0, 0, 0};
        long column = 0;
        long row = 0;
        size_t i = 0;
        while (i < address.size() && address[i] == '$')
            ++i;
        for (; i < address.size() && std::isalpha(static_cast<unsigned char>(address[i])); ++i)
            column = column * 26 + (std::toupper(static_cast<unsigned char>(address[i])) - 'A' + 1);
        while (i < address.size() && address[i] == '$')
            ++i;
        for (; i < address.size() && std::isdigit(static_cast<unsigned char>(address[i])); ++i)
            row = row * 10 + (address[i] - '0');
        // A missing part leaves its number at 0 and stray characters leave i short of the end, so
        // "B", "7" and "B7x" are all refused.
        if (column == 0 || row == 0 || i != address.size() || column > 16384 || row > 1048576)
            throw std::invalid_argument("not a cell address");
        result.column = orcus::spreadsheet::col_t(column - 1);
        result.row = orcus::spreadsheet::row_t(row - 1);
        return result;
    }
    // Both ends belong to the range: "A1:I30" gives row 0, column 0 to row 29, column 8. An
    // address without a colon is a range of one cell.
    orcus::spreadsheet::src_range_t resolve_range(std::string_view range) override
    {
        const size_t colon = range.find(':');
        if (colon == std::string_view::npos) {
            const auto single = resolve_address(range);
            return {single, single};
        }
        return {resolve_address(range.substr(0, colon)), resolve_address(range.substr(colon + 1))};
    }
};

// Our own factory: the first sheet's cells into a grid, nothing else kept.
class Factory final : public iface::import_factory
{
public:
    explicit Factory(SheetGrid& grid)
        : m_sheet(grid, m_strings)
    {
    }
    iface::import_shared_strings* get_shared_strings() override { return &m_strings; }
    iface::import_sheet* append_sheet(orcus::spreadsheet::sheet_t index, std::string_view) override
    {
        // Later sheets get no target, so their cells cannot overwrite those of the first one in
        // the shared grid.
        return index == 0 ? &m_sheet : nullptr;
    }
    iface::import_sheet* get_sheet(std::string_view) override { return &m_sheet; }
    iface::import_sheet* get_sheet(orcus::spreadsheet::sheet_t index) override { return index == 0 ? &m_sheet : nullptr; }
    iface::import_reference_resolver* get_reference_resolver(orcus::spreadsheet::formula_ref_context_t) override
    {
        return &m_references;
    }
    void finalize() override {}

private:
    References m_references;
    Strings m_strings;
    // Refers to m_strings, so it is declared after it and destroyed before it.
    Sheet m_sheet;
};

// Only makes up a name, with a random number to keep simultaneous calls apart; the file appears
// when the caller opens it.
std::filesystem::path tempFile(const char* suffix)
{
    std::random_device random;
    return std::filesystem::temp_directory_path() / ("orvanta-prices-" + std::to_string(random()) + suffix);
}

// Removes the file when it goes out of scope.
struct TempFile
{
    std::filesystem::path path;
    ~TempFile()
    {
        // The overload with an error code does not throw, as a destructor must not, and a file
        // that was never created is no error.
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

// A relationship target named from the package root ("/xl/worksheets/sheet1.xml",
// as openpyxl writes them) made relative to the folder the .rels file speaks
// for ("xl/" for "xl/_rels/workbook.xml.rels"), the way liborcus resolves them.
std::string relativeTargets(const std::string& name, std::string xml)
{
    const size_t rels = name.rfind("_rels/");
    // The package's own "_rels/.rels" gives an empty folder, and its targets then lose just their
    // leading slash.
    const std::string folder = rels == std::string::npos ? std::string() : name.substr(0, rels);
    const std::string marker = "Target=\"/";
    for (size_t at = xml.find(marker); at != std::string::npos; at = xml.find(marker, at)) {
        // start is at the slash itself, so the replacement drops it along with the old path.
        const size_t start = at + marker.size() - 1;
        const size_t end = xml.find('"', start + 1);
        if (end == std::string::npos)
            break;
        std::string target = xml.substr(start + 1, end - start - 1);
        if (target.rfind(folder, 0) == 0) {
            target.erase(0, folder.size());
        } else {
            // Outside the folder the path climbs to the root first: from "xl/worksheets/",
            // "/xl/drawings/drawing1.xml" becomes "../../xl/drawings/drawing1.xml".
            for (size_t depth = std::count(folder.begin(), folder.end(), '/'); depth > 0; --depth)
                target.insert(0, "../");
        }
        xml.replace(start, end - start, target);
        // The search goes on behind the new target, so replaced text is not scanned again.
        at = start + target.size();
    }
    return xml;
}

// Cells holding their text inline (as openpyxl writes every text), which
// liborcus skips, as cells of shared strings added to `strings`.
std::string inlineStringsShared(const std::string& xml, std::vector<std::string>& strings)
{
    // Most of the cost lies in the regular expression, so a sheet without inline texts skips it.
    if (xml.find("inlineStr") == std::string::npos)
        return xml;
    // Group 1 holds the attributes before the type, group 2 those after it, and group 3 the inline
    // body. The body is optional, so an empty or self-closed cell also matches and yields an empty
    // text.
    static const std::regex cell(R"(<c([^>]*?)\st="inlineStr"([^>]*?)(?:/>|>\s*(?:<is>([\s\S]*?)</is>)?\s*</c>))");
    static const std::regex run(R"(<t(?:\s[^>]*)?>([\s\S]*?)</t>)");
    std::string out;
    auto last = xml.cbegin();
    for (std::sregex_iterator it(xml.begin(), xml.end(), cell), end; it != end; ++it) {
        const std::smatch& m = *it;
        out.append(last, m[0].first);
        const std::string inner = m[3].str();
        std::string text;
        // A formatted text has several runs, joined here. Their XML escapes are left as they are,
        // because the text goes back into XML unchanged.
        for (std::sregex_iterator t(inner.begin(), inner.end(), run); t != std::sregex_iterator(); ++t)
            text += (*t)[1].str();
        // The list is shared by all sheets of the package, so the numbering runs on from sheet to
        // sheet. The first text gets index 0, and its cell keeps its other attributes, such as its
        // address.
        strings.push_back(text);
        out += "<c" + m[1].str() + " t=\"s\"" + m[2].str() + "><v>" + std::to_string(strings.size() - 1) + "</v></c>";
        last = m[0].second;
    }
    out.append(last, xml.cend());
    return out;
}

// The package again, its .rels files with relative targets and its sheets'
// inline texts as values; the bytes as they came when neither is there.
std::string withRelativeTargets(const std::string& bytes)
{
    TempFile in{tempFile(".xlsx")};
    {
        // The inner block closes the stream, so the bytes are on disk before the zip reader opens
        // the file.
        std::ofstream out(in.path, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    unzFile source = unzOpen64(in.path.c_str());
    if (!source)
        throw std::runtime_error("not a zip package");
    std::vector<std::pair<std::string, std::string>> entries;
    std::vector<std::string> inlineStrings;
    bool changed = false;
    for (int more = unzGoToFirstFile(source); more == UNZ_OK; more = unzGoToNextFile(source)) {
        unz_file_info64 info{};
        char name[1024] = {};
        // One byte of the buffer is held back because minizip does not terminate a name that fills
        // it. The limit of 64 MiB per entry is checked before memory is set aside for the content,
        // and it keeps the size within the int and unsigned casts below.
        if (unzGetCurrentFileInfo64(source, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) != UNZ_OK
            || info.uncompressed_size > 64u * 1024 * 1024 || unzOpenCurrentFile(source) != UNZ_OK) {
            unzClose(source);
            throw std::runtime_error("unreadable zip entry");
        }
        std::string content(size_t(info.uncompressed_size), '\0');
        const int read = content.empty() ? 0 : unzReadCurrentFile(source, content.data(), unsigned(content.size()));
        unzCloseCurrentFile(source);
        // A negative error code fails this comparison too, as does an entry shorter than its
        // stated size.
        if (read != int(content.size())) {
            unzClose(source);
            throw std::runtime_error("truncated zip entry");
        }
        const std::string entry(name);
        std::string fixed = content;
        if (entry.size() > 5 && entry.compare(entry.size() - 5, 5, ".rels") == 0)
            fixed = relativeTargets(entry, content);
        else if (entry.rfind("xl/worksheets/", 0) == 0)
            fixed = inlineStringsShared(content, inlineStrings);
        if (fixed != content) {
            changed = true;
            content = std::move(fixed);
        }
        entries.emplace_back(entry, std::move(content));
    }
    unzClose(source);
    if (!changed)
        return bytes;
    if (!inlineStrings.empty()) {
        // The texts go to a shared strings part of their own (a package of
        // inline texts has none), named in the workbook's relations and types.
        bool hasShared = false;
        for (const auto& entry : entries)
            hasShared = hasShared || entry.first == "xl/sharedStrings.xml";
        // The new indices start from 0 and would point at the wrong texts of an existing part, so
        // such a package is refused, and readSheet returns nothing for it.
        if (hasShared)
            throw std::runtime_error("inline and shared strings together");
        std::string sst = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                          "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\""
                          + std::to_string(inlineStrings.size()) + "\" uniqueCount=\"" + std::to_string(inlineStrings.size()) + "\">";
        // The text is still escaped from the sheet, so it is not escaped again; the space
        // attribute keeps leading and trailing blanks.
        for (const std::string& text : inlineStrings)
            sst += "<si><t xml:space=\"preserve\">" + text + "</t></si>";
        sst += "</sst>";
        // The new part is found only through these two entries. The relation's target is relative
        // to "xl/", the form relativeTargets gives the others, while the content type names the
        // part from the root.
        for (auto& [name, content] : entries) {
            if (name == "xl/_rels/workbook.xml.rels") {
                const size_t close = content.rfind("</Relationships>");
                if (close != std::string::npos)
                    content.insert(close, "<Relationship Id=\"rIdOrvantaStrings\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                                          "2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>");
            } else if (name == "[Content_Types].xml") {
                const size_t close = content.rfind("</Types>");
                if (close != std::string::npos)
                    content.insert(close, "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/"
                                          "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>");
            }
        }
        entries.emplace_back("xl/sharedStrings.xml", std::move(sst));
    }
    TempFile repacked{tempFile(".xlsx")};
    zipFile target = zipOpen64(repacked.path.c_str(), APPEND_STATUS_CREATE);
    if (!target)
        throw std::runtime_error("the package could not be repacked");
    for (const auto& [name, content] : entries) {
        zip_fileinfo info{};
        // The steps run in order and stop at the first failure; the archive is then closed before
        // the throw, and both temporary files go with their scopes.
        const bool ok = zipOpenNewFileInZip64(target, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                              Z_DEFAULT_COMPRESSION, 0) == ZIP_OK
                        && zipWriteInFileInZip(target, content.data(), unsigned(content.size())) == ZIP_OK
                        && zipCloseFileInZip(target) == ZIP_OK;
        if (!ok) {
            zipClose(target, nullptr);
            throw std::runtime_error("the package could not be repacked");
        }
    }
    // Closing writes the zip's central directory, so the file can be read back only after this.
    zipClose(target, nullptr);
    std::ifstream back(repacked.path, std::ios::binary);
    std::stringstream out;
    out << back.rdbuf();
    return out.str();
}

} // namespace

// A heading's position is the column that writePriceSheet fills, from 0 for the variant id to 8
// for the stock, so a change of order has to be made in both.
const std::vector<std::string>& priceSheetHeadings()
{
    static const std::vector<std::string> headings{"شناسه تنوع", "شناسه محصول", "نام محصول", "تنوع", "SKU",
                                                   "بارکد",      "قیمت",        "قیمت قبل از تخفیف", "موجودی"};
    return headings;
}

std::string writePriceSheet(const std::vector<PriceSheetRow>& rows)
{
    // libxlsxwriter writes to a file only.
    const std::filesystem::path path = tempFile(".xlsx");
    lxw_workbook* book = workbook_new(path.c_str());
    if (!book)
        throw std::runtime_error("the spreadsheet could not be created");
    lxw_worksheet* sheet = workbook_add_worksheet(book, "prices");
    worksheet_right_to_left(sheet);
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    const auto& headings = priceSheetHeadings();
    for (size_t c = 0; c < headings.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), headings[c].c_str(), bold);
    lxw_row_t r = 1;
    for (const PriceSheetRow& row : rows) {
        // Cells hold numbers as doubles, which keep whole ids exact up to 2^53.
        worksheet_write_number(sheet, r, 0, double(row.variantId), nullptr);
        worksheet_write_number(sheet, r, 1, double(row.productId), nullptr);
        // Texts stay texts: a name that starts with "=" is no formula here.
        worksheet_write_string(sheet, r, 2, row.productName.c_str(), nullptr);
        worksheet_write_string(sheet, r, 3, row.variantLabel.c_str(), nullptr);
        worksheet_write_string(sheet, r, 4, row.sku.c_str(), nullptr);
        worksheet_write_string(sheet, r, 5, row.barcode.c_str(), nullptr);
        // An unset price leaves the cell out, so it stays distinct from a price of 0.
        if (row.price)
            worksheet_write_number(sheet, r, 6, *row.price, nullptr);
        if (row.compareAtPrice)
            worksheet_write_number(sheet, r, 7, *row.compareAtPrice, nullptr);
        worksheet_write_number(sheet, r, 8, double(row.stock), nullptr);
        ++r;
    }
    worksheet_set_column(sheet, 2, 3, 28, nullptr);
    worksheet_set_column(sheet, 4, 7, 16, nullptr);
    // The file is written here and the workbook freed with its sheet and format, so none of them
    // may be used afterwards. The result is checked only after the temporary file is removed, so a
    // failed write leaves nothing behind.
    const lxw_error closed = workbook_close(book);
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    if (closed != LXW_NO_ERROR)
        throw std::runtime_error(lxw_strerror(closed));
    return bytes.str();
}

std::optional<SheetGrid> readSheet(const std::string& bytes)
{
    if (bytes.empty())
        return std::nullopt;
    SheetGrid grid;
    Factory factory(grid);
    try {
        if (bytes.rfind("PK\x03\x04", 0) == 0) {
            orcus::orcus_xlsx filter(&factory);
            filter.read_stream(withRelativeTargets(bytes));
        } else {
            // Text only: a binary file that is no xlsx is unreadable.
            for (unsigned char c : bytes) {
                // Text in UTF-16 has zero bytes for its Latin characters and is refused here as
                // well.
                if (c == 0)
                    return std::nullopt;
            }
            orcus::orcus_csv filter(&factory);
            filter.read_stream(bytes);
        }
    } catch (const std::exception&) {
        // Covers a package that cannot be unpacked as well as an address that References refuses;
        // cells read up to then are dropped with the grid.
        return std::nullopt;
    }
    // A file that parses but holds no cells counts as unreadable, so a returned grid has at least
    // one cell.
    if (grid.empty())
        return std::nullopt;
    return grid;
}

} // namespace orvanta::devserver::catalog
