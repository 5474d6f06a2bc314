#include "Zeltara/Model/ByteCount.hpp"

#include <QLocale>

namespace zeltara {

std::string byteCount(std::int64_t bytes) {
    // English in the United States: "." as the decimal point and the units' English names.
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale.formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat).toStdString();
}

}  // namespace zeltara
