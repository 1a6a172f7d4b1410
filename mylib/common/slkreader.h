// Reader of spreadsheets saved as SYLK text: keeps only the cell records and offers their values by
// row and column, by column letter and by the column names of row 1. The reader owns every row,
// cell and text it holds; a caller borrows them until the next read or the reader's end. It never
// writes the table back; parsing uses process-wide scratch, so one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

enum ESlkFieldType : int {
    SLK_FIELD_INT = 0,
    SLK_FIELD_STRING = 1,
    SLK_FIELD_FLOAT = 2,
};

// One cell. Only the member of its type is meaningful; a text cell owns its zero-terminated buffer.
struct SField_tag {
    SField_tag() = default;
    SField_tag(const SField_tag& other);
    SField_tag& operator=(const SField_tag& other);
    ~SField_tag();

    void setInt(int32_t value);
    void setFloat(float value);
    void setString(const char* text, std::size_t length);

    int _type = SLK_FIELD_INT;
    int32_t _int_value = 0;
    float _float_value = 0.0f;
    char* _string_value = nullptr;
};

// One row: its number and the cells it holds, by column number. Only stored cells take room, so a
// row whose one cell sits in a far column costs no more than any other.
struct SLine_tag {
    int32_t _line_no = 0;
    std::map<int32_t, SField_tag*> _fields;
};

// Row and column numbers beyond these (or below 0) are taken as broken data: reading stops there
// with a logged error. Columns stop at the width of the widest sheet a spreadsheet program saves;
// rows are kept and searched by the numbers that occur, so any 32-bit row number costs the same.
constexpr int32_t kSlkMaxRow = INT32_MAX;
constexpr int32_t kSlkMaxColumn = 16384;

class CSlkReader
{
public:
    CSlkReader();
    ~CSlkReader();
    CSlkReader(const CSlkReader&) = delete;
    CSlkReader& operator=(const CSlkReader&) = delete;

    // Reads the whole file (a full path) and builds the column names; false when there is no data.
    bool ReadFromFile(const std::string& path);
    // Parses the text (up to a zero byte or size bytes); malformed records are logged and skipped.
    bool ReadFromString(const char* data, std::size_t size);
    void InitFiledName();

    // 0: the row is current; 1: no such row (no current row); 2: beyond the last row (no change).
    int GotoNextLine(int32_t row);
    int32_t GetMaxLine() const { return _max_line; }
    // The smallest row number above `row` that holds a line; -1 when there is none.
    int32_t NextLineAfter(int32_t row) const;
    // The current row's highest column + 1; 0 without a current row.
    int GetFieldNumOfLine() const;
    SField_tag* GetFieldOfLine(int column) const;

    bool GetIntField(int column, int32_t& out) const;
    bool GetFloatField(int column, float& out) const;
    bool GetStringField(int column, std::string& out) const;

    // By column letter: only the first character counts, "A"-"Z" or "a"-"z" for columns 1 to 26.
    bool GetIntField(const char* letter, int32_t& out) const;
    bool GetFloatField(const char* letter, float& out) const;
    bool GetStringField(const char* letter, std::string& out) const;

    bool GetIntFieldByName(const std::string& name, int32_t& out) const;
    bool GetFloatFieldByName(const std::string& name, float& out) const;
    bool GetStringFieldByName(const std::string& name, std::string& out) const;

    int GetFiledNameID(const std::string& name) const;
    static int ConvHeaderToId(const char* letter);

    // Both searches leave the last row they visited current.
    int32_t FindLineByIntField(int column, int32_t value);
    int32_t FindFirstLineByIntField(int column, int32_t value);

    // Appends every cell to "slkinfo.txt" in the writable folder.
    void OutDebugInfo() const;

    SLine_tag* FindLine(int32_t row, bool create);
    void SetValue(SLine_tag* line, int column, const SField_tag& cell);
    void FreeLine(SLine_tag* line);
    void FreeAll();

private:
    const char* GetRowOrLineNO(const char* text, const char* end, int32_t& out, bool& malformed) const;
    const char* GetFieldValue(const char* text, const char* end, SField_tag& cell, bool& stored) const;
    void ClearBlankRow();
    void OutDebugLine(const SLine_tag* line, FILE* file) const;

    std::map<std::string, int> _field_names;
    std::vector<SLine_tag*> _lines;
    SLine_tag* _found_line = nullptr;
    std::map<int32_t, SLine_tag*> _line_index;
    SLine_tag* _cur_line = nullptr;
    int32_t _max_line = 0;
};
