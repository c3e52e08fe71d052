// BULK INSERT's reading of a data file, row by row, as the BULK INSERT page and RFC 4180 describe it.
#include "testserver/bulk_data_file.h"

namespace quenlor::testserver {

BulkDataFile::BulkDataFile(std::string data, const BulkOptions& options, const BulkChoices& choices)
    : data_(std::move(data)),
      fieldTerminator_(options.fieldTerminator),
      rowTerminator_(options.rowTerminator),
      csv_(options.csv),
      choices_(choices) {
    if (options.fieldQuote && !options.fieldQuote->empty()) quote_ = (*options.fieldQuote)[0];
    // A UTF-8 byte-order mark opens the file, not its first field.
    if (data_.compare(0, 3, "\xEF\xBB\xBF") == 0) pos_ = 3;
}

bool BulkDataFile::At(const std::string& terminator) const {
    return !terminator.empty() && data_.compare(pos_, terminator.size(), terminator) == 0;
}

void BulkDataFile::SkipRow() {
    const std::size_t next = data_.find(rowTerminator_, pos_);
    pos_ = next == std::string::npos ? data_.size() : next + rowTerminator_.size();
}

BulkDataFile::Read BulkDataFile::Skip(std::size_t columns) {
    if (pos_ >= data_.size()) return Read::End;
    if (choices_.skippedRowsAsCsv) {
        std::vector<DataFileField> fields;
        std::size_t column = 0;
        return Next(fields, column);
    }
    for (std::size_t i = 1; i < columns; ++i) {
        const std::size_t next = data_.find(fieldTerminator_, pos_);
        if (next == std::string::npos) return Read::Cut;
        pos_ = next + fieldTerminator_.size();
    }
    const std::size_t end = data_.find(rowTerminator_, pos_);
    if (end == std::string::npos) {
        pos_ = data_.size();
        return choices_.finalTerminatorRequired ? Read::Cut : Read::Row;
    }
    pos_ = end + rowTerminator_.size();
    return Read::Row;
}

BulkDataFile::Read BulkDataFile::Next(std::vector<DataFileField>& fields, std::size_t& column) {
    fields.clear();
    if (pos_ >= data_.size()) return Read::End;
    for (;;) {
        DataFileField field;
        column = fields.size() + 1;
        if (csv_ && pos_ < data_.size() && data_[pos_] == quote_) {
            field.quoted = true;
            ++pos_;
            for (;;) {
                if (pos_ >= data_.size()) return Read::Cut;  // the quote never closes
                const char c = data_[pos_++];
                if (c != quote_) {
                    field.text.push_back(c);
                } else if (pos_ < data_.size() && data_[pos_] == quote_) {
                    field.text.push_back(quote_);
                    ++pos_;
                } else {
                    break;
                }
            }
            // After the closing quote: a terminator or the end of the file, nothing else.
            if (pos_ < data_.size() && !At(fieldTerminator_) && !At(rowTerminator_)) {
                SkipRow();
                return Read::BadRow;
            }
        } else {
            while (pos_ < data_.size() && !At(fieldTerminator_) && !At(rowTerminator_)) {
                if (csv_ && data_[pos_] == quote_) {  // a quote inside a field that is not quoted
                    SkipRow();
                    return Read::BadRow;
                }
                field.text.push_back(data_[pos_++]);
            }
        }
        fields.push_back(std::move(field));
        if (At(fieldTerminator_)) {
            pos_ += fieldTerminator_.size();
            continue;
        }
        if (At(rowTerminator_)) {
            pos_ += rowTerminator_.size();
            return Read::Row;
        }
        // The end of the file without the row's terminator.
        return choices_.finalTerminatorRequired ? Read::Cut : Read::Row;
    }
}

}  // namespace quenlor::testserver
