#include "game/ads/ImpressionData.h"

#include "sdk/analytics/JsonWriter.h"

namespace DeraZezuDOR {

std::string ImpressionData::ToJson() const {
    std::string out;
    AppendJson(out);
    return out;
}

void ImpressionData::AppendJson(std::string& out) const {
    // Absent values are null; so are revenues that are not finite (JSON has no NaN or infinity).
    sdk::JsonWriter j(out);
    j.BeginObject();
    j.Field("auctionId", auctionId);
    j.Field("adUnit", adUnit);
    j.Field("country", country);
    j.Field("ab", ab);
    j.Field("segmentName", segmentName);
    j.Field("placement", placement);
    j.Field("adNetwork", adNetwork);
    j.Field("instanceName", instanceName);
    j.Field("instanceId", instanceId);
    j.Field("revenue", revenue);
    j.Field("precision", precision);
    j.Field("lifetimeRevenue", lifetimeRevenue);
    j.Field("encryptedCPM", encryptedCPM);
    j.Field("conversionValue", conversionValue);
    j.EndObject();
}

}  // namespace DeraZezuDOR
