/*
 * Parses and writes JSON on top of nlohmann's library without letting bad input throw. parseJson
 * feeds the library's SAX events through a builder that counts open arrays and objects and
 * forwards the rest unchanged, so excessive nesting ends the parse early instead of being found in
 * a finished value.
 */
#include "platform/json/Json.h"

namespace platform {

namespace {

// Builds the value like the library's own parser, but stops at the first array or object
// that would go deeper than the limit, before anything of it is kept.
class DepthLimitedBuilder : public nlohmann::json_sax<Json> {
public:
    DepthLimitedBuilder(Json& result, int maxDepth)
        : builder_(result, /*allow_exceptions=*/false), maxDepth_(maxDepth) {}

    bool tooDeep() const { return tooDeep_; }

    bool null() override { return builder_.null(); }
    bool boolean(bool value) override { return builder_.boolean(value); }
    bool number_integer(number_integer_t value) override { return builder_.number_integer(value); }
    bool number_unsigned(number_unsigned_t value) override {
        return builder_.number_unsigned(value);
    }
    bool number_float(number_float_t value, const string_t& text) override {
        return builder_.number_float(value, text);
    }
    bool string(string_t& value) override { return builder_.string(value); }
    bool binary(binary_t& value) override { return builder_.binary(value); }
    // Counting comes first: when enter refuses, the library's builder never hears of the
    // container, and the false return stops the parser.
    bool start_object(std::size_t elements) override {
        return enter() && builder_.start_object(elements);
    }
    bool key(string_t& value) override { return builder_.key(value); }
    bool end_object() override {
        --depth_;
        return builder_.end_object();
    }
    bool start_array(std::size_t elements) override {
        return enter() && builder_.start_array(elements);
    }
    bool end_array() override {
        --depth_;
        return builder_.end_array();
    }
    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& error) override {
        return builder_.parse_error(position, token, error);
    }

private:
    // Arrays and objects share one count. With a limit of 1, "[1]" passes, while "[[1]]" reaches
    // depth 2 at the second bracket and is refused; a limit of 0 admits bare values only.
    bool enter() {
        if (++depth_ > maxDepth_) {
            tooDeep_ = true;
            return false;
        }
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<Json> builder_;
    int maxDepth_;
    int depth_ = 0;
    bool tooDeep_ = false;
};

}  // namespace

std::optional<Json> parseJson(std::string_view text, int maxDepth) {
    // Declared before the builder, which fills it through a reference.
    Json result;
    DepthLimitedBuilder builder(result, maxDepth);
    const bool parsed = Json::sax_parse(text.begin(), text.end(), &builder,
                                        nlohmann::detail::input_format_t::json, /*strict=*/true);
    // Strict parsing also makes text left over after the value a failure, so "1 2" gives nothing
    // rather than 1.
    if (!parsed || builder.tooDeep() || result.is_discarded()) return std::nullopt;
    return result;
}

std::string writeJson(const Json& value) {
    // The indent of -1 selects the compact form, and the false leaves non-ASCII characters
    // unescaped.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The string "a" comes back without quotes here, whereas writeJson would keep them, so the result
// is not always JSON.
std::string describeJson(const Json& value) {
    return value.is_string() ? value.get_ref<const std::string&>() : writeJson(value);
}

}  // namespace platform
