#pragma once
// The backend's answer envelope, read for the fuzz targets' rules. Reading JSON is compiled once
// here, not in every target.
#include <string>
#include <string_view>

struct Envelope {
    bool object = false;  // the body is a JSON object
    int code = 0;         // its "code", 0 when missing
    bool data = false;    // it has "data"
    bool error = false;   // it has "errorCode" and "error"

    static Envelope Read(std::string_view body);
    // data.KEY (or data.KEY.SUBKEY) as a string, empty when there is none.
    static std::string DataString(std::string_view body, const char* key, const char* subkey = nullptr);
};
