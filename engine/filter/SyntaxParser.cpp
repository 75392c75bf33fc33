/*
 * Cuts a filter text into tokens for a derived parser, one token per call. start() copies the text
 * and scans the first token; each next() remembers the old token kind, skips blanks and comments
 * and lets scanToken() choose a scanner by the first character. The result is left in token_,
 * tokenText_ and tokenStarPos_, with pos_ just behind the token. Text that cannot be scanned
 * raises a filter error.
 */
#include "SyntaxParser.h"

#include "FilterError.h"
#include "GbkText.h"

namespace fis::engine {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isLeadByte(char c) {
  auto u = static_cast<unsigned char>(c);
  return u >= 0x81 && u <= 0xFE;
}
bool isBlank(char c) { return static_cast<unsigned char>(c) < '!'; }

constexpr char kDecimalSeparator = '.';

struct SingleToken {
  std::string_view text;
  Token token;
};
// Longest first, so that "<=" wins over "<".
constexpr SingleToken kOperatorTokens[] = {
    {"<=", Token::Le}, {"<>", Token::Ne}, {">=", Token::Ge}, {"(", Token::LParen},
    {")", Token::RParen}, {",", Token::Comma}, {"+", Token::Plus}, {"-", Token::Minus},
    {"*", Token::Star}, {"/", Token::Slash}, {"=", Token::Eq}, {"<", Token::Lt},
    {">", Token::Gt},
};

}  // namespace

void TSyntaxParserBase::start(std::string_view text) {
  text_ = std::string(text);
  pos_ = 0;
  // With End as the token before the first one, a "-" that opens the text and stands before a
  // digit is read as the sign of a number.
  token_ = Token::End;
  prevToken_ = Token::End;
  tokenText_.clear();
  next();
}

void TSyntaxParserBase::next() {
  // token_ keeps the previous kind until a scanner overwrites it, and minusIsOperator() depends on
  // that while the next token is being scanned.
  prevToken_ = token_;
  tokenText_.clear();
  tokenStarPos_ = -1;
  skipBlanks();
  scanToken();
}

void TSyntaxParserBase::skipBlanks() {
  while (pos_ < text_.size()) {
    if (isBlank(text_[pos_])) {
      ++pos_;
    } else if (text_.compare(pos_, 2, "/*") == 0) {
      // The search begins behind the opening two characters, so its star cannot also serve as the
      // star of the closing mark.
      size_t end = text_.find("*/", pos_ + 2);
      if (end == std::string::npos) raiseFilterError(filtermsg::kInvalidChar, "/");
      pos_ = end + 2;
    } else {
      return;
    }
  }
}

void TSyntaxParserBase::scanToken() {
  if (pos_ >= text_.size()) {
    token_ = Token::End;
    return;
  }
  char c = text_[pos_];
  if (c == '\'') return scanString();
  if (c == '[') return scanFieldName();
  // This test has to come before the operator table, which would turn every "-" into Minus. In
  // "FState-1" the "-" follows a name and is an operator; in "FState=-1" it follows Eq and belongs
  // to the number; in "= - 1" no digit follows it directly, so it is Minus again.
  if (isDigit(c) || (c == '-' && !minusIsOperator() && pos_ + 1 < text_.size() &&
                     (isDigit(text_[pos_ + 1]) || text_[pos_ + 1] == kDecimalSeparator)))
    return scanNumber();
  if (isLetter(c) || c == '_' || isLeadByte(c)) return scanName();
  for (const auto& op : kOperatorTokens) {
    if (text_.compare(pos_, op.text.size(), op.text) == 0) {
      token_ = op.token;
      tokenText_ = std::string(op.text);
      pos_ += op.text.size();
      return;
    }
  }
  raiseFilterError(filtermsg::kInvalidChar, std::string_view(&text_[pos_], 1));
}

// True after a token that can end an operand, where a "-" can only subtract. It reads token_, so
// it is meaningful only before the new token has been stored.
bool TSyntaxParserBase::minusIsOperator() const {
  switch (token_) {
    case Token::Name: case Token::FieldName: case Token::Number: case Token::String:
    case Token::RParen:
      return true;
    default:
      return false;
  }
}

void TSyntaxParserBase::scanString() {
  std::string value;
  size_t i = pos_ + 1;
  while (true) {
    if (i >= text_.size()) raiseFilterError(filtermsg::kUnterminatedString);
    // A doubled quote stands for one quote: 'it''s' gives it's. Testing single bytes is enough,
    // since the quote lies below the range of trail bytes.
    if (text_[i] == '\'') {
      if (i + 1 < text_.size() && text_[i + 1] == '\'') {
        value += '\'';
        i += 2;
        continue;
      }
      ++i;
      break;
    }
    value += text_[i++];
  }
  pos_ = i;
  if (value.size() > kMaxStringConstant) {
    // Cut on a character boundary.
    size_t cut = 0;
    while (cut < value.size()) {
      size_t n = gbk::charLength(value, cut);
      // With 255 one-byte characters followed by a double-byte one, 255 + 2 passes 256, so the
      // constant is cut to 255 bytes rather than through the character.
      if (cut + n > kMaxStringConstant) break;
      cut += n;
    }
    value.resize(cut);
  }
  // The star is looked for after the cut, so one that was dropped with the tail leaves -1. The
  // position is a byte offset into the unquoted value.
  size_t star = value.find('*');
  tokenStarPos_ = star == std::string::npos ? -1 : static_cast<int>(star);
  tokenText_ = std::move(value);
  token_ = Token::String;
}

void TSyntaxParserBase::scanFieldName() {
  size_t end = text_.find(']', pos_ + 1);
  if (end == std::string::npos) raiseFilterError(filtermsg::kUnterminatedName);
  tokenText_ = text_.substr(pos_ + 1, end - pos_ - 1);
  pos_ = end + 1;
  token_ = Token::FieldName;
}

// Only finds where the number ends and does not check its form: "1.2.3" becomes one Number token,
// and converting it is what reports the error.
void TSyntaxParserBase::scanNumber() {
  size_t i = pos_;
  if (text_[i] == '-') ++i;
  while (i < text_.size()) {
    char c = text_[i];
    if (isDigit(c)) {
      ++i;
    } else if (c == kDecimalSeparator) {
      // With "," as the separator a "," before a blank ends the number instead.
      if (c == ',' && i + 1 < text_.size() && isBlank(text_[i + 1])) break;
      ++i;
    } else if (c == 'E' || c == 'e') {
      ++i;
      if (i < text_.size() && (text_[i] == '+' || text_[i] == '-')) ++i;
    } else {
      break;
    }
  }
  tokenText_ = text_.substr(pos_, i - pos_);
  pos_ = i;
  token_ = Token::Number;
}

void TSyntaxParserBase::scanName() {
  size_t i = pos_;
  while (i < text_.size()) {
    char c = text_[i];
    if (isLeadByte(c) && gbk::charLength(text_, i) == 2) {
      i += 2;
    } else if (isLetter(c) || isDigit(c) || c == '_' || c == '.' || c == '[' || c == ']') {
      ++i;
    } else {
      break;
    }
  }
  if (i == pos_) i = pos_ + 1;  // a lone lead byte still makes a one-byte name
  tokenText_ = text_.substr(pos_, i - pos_);
  pos_ = i;
  // The keywords are recognized in any letter case, while tokenText_ keeps the spelling of the
  // filter for messages. AND, OR and NOT stay ordinary names here, and a bracketed [LIKE] never
  // reaches this point.
  std::string upper = gbk::upper(tokenText_);
  token_ = upper == "LIKE" ? Token::Like : upper == "IN" ? Token::In : Token::Name;
}

std::string TSyntaxParserBase::tokenName() const {
  if (token_ == Token::End) return filtermsg::kNothing;
  return "'" + tokenText_ + "'";
}

// Looks ahead without moving pos_ or changing the token. Only blanks are passed over, not
// comments.
bool TSyntaxParserBase::nextCharIs(char c) const {
  size_t i = pos_;
  while (i < text_.size() && isBlank(text_[i])) ++i;
  return i < text_.size() && text_[i] == c;
}

}  // namespace fis::engine
