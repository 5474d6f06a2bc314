#include "ZeltCore/store/Extraction.hpp"

#include "ZeltCore/util/JSONObjectReader.hpp"
#include "ZeltCore/util/JSONObjectWriter.hpp"

namespace zelt {
namespace {

nlohmann::json encode(const ExtractedDate& item) {
    return JSONObjectWriter()
        .set("date", item.date)
        .set("kind", item.kind)
        .set("description", item.description)
        .set("page", item.page)
        .take();
}

nlohmann::json encode(const ExtractedEvent& item) {
    return JSONObjectWriter()
        .set("date", item.date)
        .set("title", item.title)
        .set("summary", item.summary)
        .set("page_start", item.pageStart)
        .set("page_end", item.pageEnd)
        .take();
}

nlohmann::json encode(const ExtractedObservation& item) {
    return JSONObjectWriter()
        .set("date", item.date)
        .set("page", item.page)
        .set("category", item.category)
        .set("name", item.name)
        .set("name_original", item.nameOriginal)
        .set("value_text", item.valueText)
        .set("value_num", item.valueNum)
        .set("unit", item.unit)
        .set("ref_range", item.refRange)
        .set("flag", item.flag)
        .take();
}

nlohmann::json encode(const ExtractedCondition& item) {
    return JSONObjectWriter()
        .set("name", item.name)
        .set("name_original", item.nameOriginal)
        .set("icd10", item.icd10)
        .set("status", item.status)
        .set("date", item.date)
        .set("page", item.page)
        .take();
}

nlohmann::json encode(const ExtractedMedication& item) {
    return JSONObjectWriter()
        .set("name", item.name)
        .set("dose", item.dose)
        .set("frequency", item.frequency)
        .set("route", item.route)
        .set("status", item.status)
        .set("date", item.date)
        .set("page", item.page)
        .take();
}

nlohmann::json encode(const ExtractedProcedure& item) {
    return JSONObjectWriter().set("name", item.name).set("date", item.date).set("page", item.page).take();
}

nlohmann::json encode(const ExtractedCheckup& item) {
    return JSONObjectWriter()
        .set("name", item.name)
        .set("name_original", item.nameOriginal)
        .set("interval_months", item.intervalMonths)
        .set("interval_text", item.intervalText)
        .set("last_date", item.lastDate)
        .set("scope", item.scope)
        .set("page", item.page)
        .take();
}

template <class Item>
nlohmann::json encodeList(const std::vector<Item>& items) {
    nlohmann::json list = nlohmann::json::array();
    for (const Item& item : items) list.push_back(encode(item));
    return list;
}

ExtractedDate decodeDate(const nlohmann::json& value) {
    const JSONObjectReader r(value);
    return {r.text("date"), r.text("kind"), r.text("description"), r.optionalInteger("page")};
}

ExtractedEvent decodeEvent(const nlohmann::json& value) {
    const JSONObjectReader r(value);
    return {r.optionalText("date"), r.text("title"), r.text("summary"), r.optionalInteger("page_start"),
            r.optionalInteger("page_end")};
}

ExtractedObservation decodeObservation(const nlohmann::json& value) {
    const JSONObjectReader r(value);
    return {r.optionalText("date"),      r.optionalInteger("page"),   r.text("category"),
            r.text("name"),              r.optionalText("name_original"), r.text("value_text"),
            r.optionalNumber("value_num"), r.optionalText("unit"),    r.optionalText("ref_range"),
            r.optionalText("flag")};
}

ExtractedCondition decodeCondition(const nlohmann::json& value) {
    const JSONObjectReader r(value);
    return {r.text("name"),         r.optionalText("name_original"), r.optionalText("icd10"),
            r.text("status"),       r.optionalText("date"),          r.optionalInteger("page")};
}

ExtractedMedication decodeMedication(const nlohmann::json& value) {
    const JSONObjectReader r(value);
    return {r.text("name"),   r.optionalText("dose"), r.optionalText("frequency"), r.optionalText("route"),
            r.text("status"), r.optionalText("date"), r.optionalInteger("page")};
}

ExtractedProcedure decodeProcedure(const nlohmann::json& value) {
    const JSONObjectReader r(value);
    return {r.text("name"), r.optionalText("date"), r.optionalInteger("page")};
}

ExtractedCheckup decodeCheckup(const nlohmann::json& value) {
    const JSONObjectReader r(value);
    return {r.text("name"),          r.optionalText("name_original"), r.optionalInteger("interval_months"),
            r.optionalText("interval_text"), r.optionalText("last_date"), r.optionalText("scope"),
            r.optionalInteger("page")};
}

}  // namespace

nlohmann::json Extraction::toJSON() const {
    JSONObjectWriter object;
    object.set("title", title)
        .set("document_type", documentType)
        .set("specialty", specialty)
        .set("provider_name", providerName)
        .set("facility_name", facilityName)
        .set("primary_date", primaryDate)
        .set("language", language)
        .set("summary_en", summaryEn)
        .set("dates", encodeList(dates))
        .set("events", encodeList(events))
        .set("observations", encodeList(observations))
        .set("conditions", encodeList(conditions))
        .set("medications", encodeList(medications))
        .set("procedures", encodeList(procedures));
    if (checkups) object.set("checkups", encodeList(*checkups));
    return object.take();
}

std::optional<Extraction> Extraction::fromJSON(const nlohmann::json& value) {
    try {
        const JSONObjectReader reader(value);
        Extraction extraction;
        extraction.title = reader.text("title");
        extraction.documentType = reader.text("document_type");
        extraction.specialty = reader.optionalText("specialty");
        extraction.providerName = reader.optionalText("provider_name");
        extraction.facilityName = reader.optionalText("facility_name");
        extraction.primaryDate = reader.optionalText("primary_date");
        extraction.language = reader.text("language");
        extraction.summaryEn = reader.text("summary_en");
        extraction.dates = reader.list("dates", decodeDate);
        extraction.events = reader.list("events", decodeEvent);
        extraction.observations = reader.list("observations", decodeObservation);
        extraction.conditions = reader.list("conditions", decodeCondition);
        extraction.medications = reader.list("medications", decodeMedication);
        extraction.procedures = reader.list("procedures", decodeProcedure);
        extraction.checkups = reader.optionalList("checkups", decodeCheckup);
        return extraction;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace zelt
