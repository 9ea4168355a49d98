/*
 * Keeps a table of countries and an index that turns a stored position into a table row.
 * Everything that needs a country goes through at(), which limits the position and consults the
 * index, so drawing, letter search and saving agree on what a position means. A tick lets the base
 * handle its input first, then looks for a typed letter, and last copies the chosen country's code
 * and location into the saved settings. The index is shared by all instances and is built once.
 */
#include "game/frontend/MenuCountry.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/input/KivInput.h"
#include "game/core/SavedSettings.h"
#include "game/frontend/MenuWorldMap.h"

namespace {

// Row 0 first; the rest in any order (the index sorts them). The coordinates are the capital's, or
// a central point's for a territory without one.
constexpr MenuCountry::Country kRows[] = {
    {"--", "not specified", 0.00f, 0.00f},
    {"AD", "Andorra", 42.51f, 1.52f},
    {"AE", "United Arab Emirates", 24.47f, 54.37f},
    {"AF", "Afghanistan", 34.53f, 69.17f},
    {"AG", "Antigua and Barbuda", 17.12f, -61.85f},
    {"AI", "Anguilla", 18.22f, -63.05f},
    {"AL", "Albania", 41.33f, 19.82f},
    {"AM", "Armenia", 40.18f, 44.51f},
    {"AN", "Netherlands Antilles", 12.11f, -68.93f},
    {"AO", "Angola", -8.84f, 13.23f},
    {"AQ", "Antarctica", -80.00f, 0.00f},
    {"AR", "Argentina", -34.60f, -58.38f},
    {"AS", "American Samoa", -14.28f, -170.70f},
    {"AT", "Austria", 48.21f, 16.37f},
    {"AU", "Australia", -35.28f, 149.13f},
    {"AW", "Aruba", 12.52f, -70.03f},
    {"AZ", "Azerbaijan", 40.41f, 49.87f},
    {"BA", "Bosnia and Herzegowina", 43.86f, 18.41f},
    {"BB", "Barbados", 13.10f, -59.62f},
    {"BD", "Bangladesh", 23.81f, 90.41f},
    {"BE", "Belgium", 50.85f, 4.35f},
    {"BF", "Burkina Faso", 12.37f, -1.52f},
    {"BG", "Bulgaria", 42.70f, 23.32f},
    {"BH", "Bahrain", 26.23f, 50.59f},
    {"BI", "Burundi", -3.38f, 29.36f},
    {"BJ", "Benin", 6.50f, 2.63f},
    {"BM", "Bermuda", 32.29f, -64.78f},
    {"BN", "Brunei Darussalam", 4.94f, 114.95f},
    {"BO", "Bolivia", -16.50f, -68.15f},
    {"BR", "Brazil", -15.79f, -47.88f},
    {"BS", "Bahamas", 25.05f, -77.35f},
    {"BT", "Bhutan", 27.47f, 89.64f},
    {"BV", "Bouvet Island", -54.42f, 3.36f},
    {"BW", "Botswana", -24.65f, 25.91f},
    {"BY", "Belarus", 53.90f, 27.57f},
    {"BZ", "Belize", 17.25f, -88.77f},
    {"CA", "Canada", 45.42f, -75.70f},
    {"CC", "Cocos Islands", -12.19f, 96.83f},
    {"CD", "Congo, the Democratic Republic of the", -4.32f, 15.31f},
    {"CF", "Central African Republic", 4.39f, 18.56f},
    {"CG", "Congo", -4.27f, 15.28f},
    {"CH", "Switzerland", 46.95f, 7.45f},
    {"CI", "Cote d'Ivoire", 6.82f, -5.28f},
    {"CK", "Cook Islands", -21.21f, -159.78f},
    {"CL", "Chile", -33.45f, -70.67f},
    {"CM", "Cameroon", 3.87f, 11.52f},
    {"CN", "China", 39.90f, 116.41f},
    {"CO", "Colombia", 4.71f, -74.07f},
    {"CR", "Costa Rica", 9.93f, -84.08f},
    {"CU", "Cuba", 23.11f, -82.37f},
    {"CV", "Cape Verde", 14.93f, -23.51f},
    {"CX", "Christmas Island", -10.42f, 105.68f},
    {"CY", "Cyprus", 35.17f, 33.36f},
    {"CZ", "Czech Republic", 50.08f, 14.44f},
    {"DE", "Germany", 52.52f, 13.40f},
    {"DJ", "Djibouti", 11.59f, 43.15f},
    {"DK", "Denmark", 55.68f, 12.57f},
    {"DM", "Dominica", 15.30f, -61.39f},
    {"DO", "Dominican Republic", 18.49f, -69.93f},
    {"DZ", "Algeria", 36.75f, 3.06f},
    {"EC", "Ecuador", -0.18f, -78.47f},
    {"EE", "Estonia", 59.44f, 24.75f},
    {"EG", "Egypt", 30.04f, 31.24f},
    {"EH", "Western Sahara", 27.15f, -13.20f},
    {"ER", "Eritrea", 15.32f, 38.93f},
    {"ES", "Spain", 40.42f, -3.70f},
    {"ET", "Ethiopia", 9.03f, 38.74f},
    {"FI", "Finland", 60.17f, 24.94f},
    {"FJ", "Fiji", -18.14f, 178.44f},
    {"FK", "Falkland Islands / Malvinas", -51.70f, -57.85f},
    {"FM", "Micronesia, Federated States of", 6.92f, 158.16f},
    {"FO", "Faroe Islands", 62.01f, -6.77f},
    {"FR", "France", 48.86f, 2.35f},
    {"FX", "France, Metropolitan", 48.86f, 2.35f},
    {"GA", "Gabon", 0.42f, 9.47f},
    {"GB", "United Kingdom", 51.60f, 0.08f},
    {"GD", "Grenada", 12.06f, -61.75f},
    {"GE", "Georgia", 41.72f, 44.79f},
    {"GF", "French Guiana", 4.94f, -52.33f},
    {"GH", "Ghana", 5.60f, -0.19f},
    {"GI", "Gibraltar", 36.14f, -5.35f},
    {"GL", "Greenland", 64.18f, -51.72f},
    {"GM", "Gambia", 13.45f, -16.58f},
    {"GN", "Guinea", 9.64f, -13.58f},
    {"GP", "Guadeloupe", 15.99f, -61.73f},
    {"GQ", "Equatorial Guinea", 3.75f, 8.78f},
    {"GR", "Greece", 37.96f, 23.76f},
    {"GS", "South Georgia / South Sandwich Islands", -54.28f, -36.51f},
    {"GT", "Guatemala", 14.63f, -90.51f},
    {"GU", "Guam", 13.48f, 144.75f},
    {"GW", "Guinea-Bissau", 11.86f, -15.60f},
    {"GY", "Guyana", 6.80f, -58.16f},
    {"HK", "Hong Kong", 22.32f, 114.17f},
    {"HM", "Heard and Mc Donald Islands", -53.10f, 73.51f},
    {"HN", "Honduras", 14.07f, -87.19f},
    {"HR", "Croatia", 45.81f, 15.98f},
    {"HT", "Haiti", 18.59f, -72.31f},
    {"HU", "Hungary", 47.50f, 19.04f},
    {"ID", "Indonesia", -6.21f, 106.85f},
    {"IE", "Ireland", 53.35f, -6.26f},
    {"IL", "Israel", 31.77f, 35.21f},
    {"IN", "India", 28.61f, 77.21f},
    {"IO", "British Indian Ocean Territory", -7.31f, 72.41f},
    {"IQ", "Iraq", 33.31f, 44.36f},
    {"IR", "Iran, Islamic Republic of", 35.69f, 51.39f},
    {"IS", "Iceland", 64.15f, -21.94f},
    {"IT", "Italy", 41.90f, 12.50f},
    {"JM", "Jamaica", 18.02f, -76.80f},
    {"JO", "Jordan", 31.95f, 35.93f},
    {"JP", "Japan", 36.00f, 138.00f},
    {"KE", "Kenya", -1.29f, 36.82f},
    {"KG", "Kyrgyzstan", 42.87f, 74.59f},
    {"KH", "Cambodia", 11.56f, 104.92f},
    {"KI", "Kiribati", 1.33f, 172.98f},
    {"KM", "Comoros", -11.70f, 43.26f},
    {"KN", "Saint Kitts and Nevis", 17.30f, -62.72f},
    {"KP", "Korea, North", 39.04f, 125.76f},
    {"KR", "Korea, South", 37.57f, 126.98f},
    {"KW", "Kuwait", 29.38f, 47.99f},
    {"KY", "Cayman Islands", 19.29f, -81.37f},
    {"KZ", "Kazakhstan", 51.17f, 71.45f},
    {"LA", "Lao People's Democratic Republic", 17.98f, 102.63f},
    {"LB", "Lebanon", 33.89f, 35.50f},
    {"LC", "Saint Lucia", 14.01f, -60.99f},
    {"LI", "Liechtenstein", 47.14f, 9.52f},
    {"LK", "Sri Lanka", 6.93f, 79.85f},
    {"LR", "Liberia", 6.30f, -10.80f},
    {"LS", "Lesotho", -29.31f, 27.48f},
    {"LT", "Lithuania", 54.69f, 25.28f},
    {"LU", "Luxembourg", 49.61f, 6.13f},
    {"LV", "Latvia", 56.95f, 24.11f},
    {"LY", "Libyan Arab Jamahiriya", 32.89f, 13.19f},
    {"MA", "Morocco", 34.02f, -6.83f},
    {"MC", "Monaco", 43.73f, 7.42f},
    {"MD", "Moldova, Republic of", 47.01f, 28.86f},
    {"MG", "Madagascar", -18.88f, 47.51f},
    {"MH", "Marshall Islands", 7.09f, 171.38f},
    {"MK", "F.Y.R.O.M.", 42.00f, 21.43f},
    {"ML", "Mali", 12.64f, -8.00f},
    {"MM", "Myanmar", 16.87f, 96.20f},
    {"MN", "Mongolia", 47.89f, 106.91f},
    {"MO", "Macau", 22.20f, 113.54f},
    {"MP", "Northern Mariana Islands", 15.21f, 145.75f},
    {"MQ", "Martinique", 14.60f, -61.07f},
    {"MR", "Mauritania", 18.08f, -15.98f},
    {"MS", "Montserrat", 16.71f, -62.22f},
    {"MT", "Malta", 35.90f, 14.51f},
    {"MU", "Mauritius", -20.16f, 57.50f},
    {"MV", "Maldives", 4.18f, 73.51f},
    {"MW", "Malawi", -13.96f, 33.79f},
    {"MX", "Mexico", 19.43f, -99.13f},
    {"MY", "Malaysia", 3.14f, 101.69f},
    {"MZ", "Mozambique", -25.97f, 32.57f},
    {"NA", "Namibia", -22.56f, 17.08f},
    {"NC", "New Caledonia", -22.28f, 166.46f},
    {"NE", "Niger", 13.51f, 2.11f},
    {"NF", "Norfolk Island", -29.06f, 167.96f},
    {"NG", "Nigeria", 9.08f, 7.40f},
    {"NI", "Nicaragua", 12.11f, -86.24f},
    {"NL", "Netherlands", 52.37f, 4.90f},
    {"NO", "Norway", 59.91f, 10.75f},
    {"NP", "Nepal", 27.72f, 85.32f},
    {"NR", "Nauru", -0.55f, 166.92f},
    {"NU", "Niue", -19.06f, -169.92f},
    {"NZ", "New Zealand", -40.68f, 174.76f},
    {"OM", "Oman", 23.59f, 58.41f},
    {"PA", "Panama", 8.98f, -79.52f},
    {"PE", "Peru", -12.05f, -77.04f},
    {"PF", "French Polynesia", -17.54f, -149.57f},
    {"PG", "Papua New Guinea", -9.44f, 147.18f},
    {"PH", "Philippines", 14.60f, 120.98f},
    {"PK", "Pakistan", 33.68f, 73.05f},
    {"PL", "Poland", 52.23f, 21.01f},
    {"PM", "St. Pierre and Miquelon", 46.78f, -56.18f},
    {"PN", "Pitcairn", -25.07f, -130.10f},
    {"PR", "Puerto Rico", 18.47f, -66.11f},
    {"PT", "Portugal", 38.72f, -9.14f},
    {"PW", "Palau", 7.34f, 134.48f},
    {"PY", "Paraguay", -25.26f, -57.58f},
    {"QA", "Qatar", 25.29f, 51.53f},
    {"RE", "Reunion", -20.88f, 55.45f},
    {"RO", "Romania", 44.43f, 26.10f},
    {"RU", "Russian Federation", 55.76f, 37.62f},
    {"RW", "Rwanda", -1.94f, 30.06f},
    {"SA", "Saudi Arabia", 24.71f, 46.68f},
    {"SB", "Solomon Islands", -9.43f, 159.95f},
    {"SC", "Seychelles", -4.62f, 55.45f},
    {"SD", "Sudan", 15.50f, 32.56f},
    {"SE", "Sweden", 59.33f, 18.07f},
    {"SG", "Singapore", 1.35f, 103.82f},
    {"SH", "St. Helena", -15.93f, -5.72f},
    {"SI", "Slovenia", 46.06f, 14.51f},
    {"SJ", "Svalbard and Jan Mayen Islands", 78.22f, 15.65f},
    {"SK", "Slovakia", 48.15f, 17.11f},
    {"SL", "Sierra Leone", 8.48f, -13.23f},
    {"SM", "San Marino", 43.94f, 12.45f},
    {"SN", "Senegal", 14.72f, -17.47f},
    {"SO", "Somalia", 2.05f, 45.32f},
    {"SR", "Suriname", 5.85f, -55.20f},
    {"ST", "Sao Tome and Principe", 0.34f, 6.73f},
    {"SV", "El Salvador", 13.69f, -89.22f},
    {"SY", "Syrian Arab Republic", 33.51f, 36.29f},
    {"SZ", "Swaziland", -26.31f, 31.14f},
    {"TC", "Turks and Caicos Islands", 21.46f, -71.14f},
    {"TD", "Chad", 12.13f, 15.06f},
    {"TF", "French Southern Territories", -49.35f, 70.22f},
    {"TG", "Togo", 6.13f, 1.22f},
    {"TH", "Thailand", 13.76f, 100.50f},
    {"TJ", "Tajikistan", 38.56f, 68.79f},
    {"TK", "Tokelau", -9.17f, -171.83f},
    {"TM", "Turkmenistan", 37.96f, 58.33f},
    {"TN", "Tunisia", 36.81f, 10.18f},
    {"TO", "Tonga", -21.14f, -175.20f},
    {"TP", "East Timor", -8.56f, 125.57f},
    {"TR", "Turkey", 39.93f, 32.86f},
    {"TT", "Trinidad and Tobago", 10.65f, -61.51f},
    {"TV", "Tuvalu", -8.52f, 179.20f},
    {"TW", "Taiwan", 25.03f, 121.57f},
    {"TZ", "Tanzania, United Republic of", -6.16f, 35.75f},
    {"UA", "Ukraine", 50.45f, 30.52f},
    {"UG", "Uganda", 0.35f, 32.58f},
    {"UM", "United States Minor Outlying Islands", 19.28f, 166.65f},
    {"US", "United States", 40.51f, -76.96f},
    {"UY", "Uruguay", -34.90f, -56.16f},
    {"UZ", "Uzbekistan", 41.30f, 69.24f},
    {"VA", "Holy See / Vatican City State", 41.90f, 12.45f},
    {"VC", "Saint Vincent and the Grenadines", 13.16f, -61.22f},
    {"VE", "Venezuela", 10.49f, -66.88f},
    {"VG", "Virgin Islands, British", 18.43f, -64.62f},
    {"VI", "Virgin Islands, U.S.", 18.34f, -64.93f},
    {"VN", "Viet Nam", 21.03f, 105.85f},
    {"VU", "Vanuatu", -17.73f, 168.32f},
    {"WF", "Wallis and Futuna Islands", -13.28f, -176.17f},
    {"WS", "Samoa", -13.83f, -171.76f},
    {"YE", "Yemen", 15.37f, 44.19f},
    {"YT", "Mayotte", -12.78f, 45.23f},
    {"YU", "Yugoslavia", 44.83f, 20.61f},
    {"ZA", "South Africa", -25.75f, 28.19f},
    {"ZM", "Zambia", -15.39f, 28.32f},
    {"ZW", "Zimbabwe", -17.83f, 31.05f},
};
// Ties the table to COUNT, which also sets the upper limit of the stored position, the size of the
// index and the wrap of the letter search. A row added or removed needs COUNT changed with it.
// Since positions follow the sorted codes, a new code also moves every country sorted after it up
// by one, so positions stored earlier would then name other countries.
static_assert(std::size(kRows) == MenuCountry::COUNT);

// Maps a position to a row of kRows. The function-local static is filled by the lambda on the
// first call, and later calls return the same array. The entries are row numbers, not countries,
// so the table itself can stay constant and int16_t is wide enough for 0 to 239.
const std::array<int16_t, MenuCountry::COUNT>& countryIndex() {
  static const std::array<int16_t, MenuCountry::COUNT> index = [] {
    std::array<int16_t, MenuCountry::COUNT> built{};
    // Starts with each position naming its own row, so the sort below only rearranges row numbers
    // and no row can be lost or doubled.
    for (int16_t i = 0; i < MenuCountry::COUNT; ++i) built[i] = i;
    // Sorting begins at the second entry, which pins position 0 to row 0, "not specified",
    // whatever its code is. strcmp compares bytes and does not depend on the locale. The codes are
    // all different, so the order is fully determined even though std::sort does not keep equal
    // elements in order.
    std::sort(built.begin() + 1, built.end(),
              [](int16_t a, int16_t b) { return std::strcmp(kRows[a].code, kRows[b].code) < 0; });
    return built;
  }();
  return index;
}

}  // namespace

MenuCountry::MenuCountry(float x, float y, float z, const std::string& caption,
                         const std::string& description, int32_t* position)
    : MenuNumber(x, y, z, caption, description, position, 0, COUNT - 1, 1) {
  setWidth(512);
  // Builds the index now if no earlier call has; the result is not needed here, and later lookups
  // only read it.
  countryIndex();
}

// Limits the position before the lookup, so a damaged or outdated setting still yields a country:
// -5 gives position 0, "not specified", and 500 gives position 239, Zimbabwe. The reference points
// into the constant table and stays valid for the whole run.
const MenuCountry::Country& MenuCountry::at(int32_t position) {
  return kRows[countryIndex()[std::clamp(position, 0, COUNT - 1)]];
}

// Only the table's letter is lowered, so the typed character must already be lower case: 'a' finds
// Andorra, 'A' finds nothing. Typing 'a' again and again from position 0 gives 1 (AD), 2 (AE) and
// so on up to 16 (AZ); from there the search runs past 239 to 0 and returns 1 again.
int32_t MenuCountry::nextStartingWith(int32_t from, char typed) {
  // The loop ends when it comes back to this position, so it must lie in the range. With 500 the
  // counter would go round 0 to 239 without ever meeting it, and a character that matches nothing
  // would loop forever.
  from = std::clamp(from, 0, COUNT - 1);
  // Looks at the other 239 positions once each; the remainder takes 239 on to 0. The casts to
  // unsigned char keep std::tolower within the arguments it accepts.
  for (int32_t p = (from + 1) % COUNT; p != from; p = (p + 1) % COUNT)
    if (std::tolower(static_cast<unsigned char>(at(p).code[0])) == static_cast<unsigned char>(typed))
      return p;
  // Also the result when the starting country is the only one with its letter: 'q' typed on Qatar
  // finds no other, and the caller leaves the position alone.
  return -1;
}

// Both angles become radians by the same factor, as 90 degrees of latitude map to half of kPi.
// Germany, at 52.52 north and 13.40 east, gives a yaw of about 0.234 and a pitch of about 0.917.
// The longitude is passed first.
MenuCountry::Vec3 MenuCountry::locationOf(const Country& country) {
  return anglesToVector(country.longitude / 180 * kPi, country.latitude / 90 * (kPi / 2));
}

void MenuCountry::tick(double time, double dt) {
  MenuNumber::tick(time, dt);
  const KivInput* input = kiv->pKivInput;
  if (bHovered) {
    const char typed = input->keyToChar(input->getNewKeyPress());
    if (typed != 0) {
      // The search starts from the current position, so repeating a letter steps through its
      // countries.
      const int32_t next = nextStartingWith(*pValue, typed);
      if (next >= 0) *pValue = next;
      // Marks the change so that the block below saves it. This happens for any typed character:
      // without a match the position stays, and the same country is written once more.
      bClicked = true;
    }
  }
  // Without saved settings only the caller's position changes. Code and location are taken from
  // the same row, so the two stay in step.
  if (bClicked && SavedSettings::running != nullptr) {
    const Country& country = at(*pValue);
    // Copies just the two letters; no terminator is written here.
    SavedSettings::running->countryCode[0] = country.code[0];
    SavedSettings::running->countryCode[1] = country.code[1];
    SavedSettings::running->location = locationOf(country);
  }
}

void MenuCountry::renderValue(float x, float y, float z) {
  // A position outside the range is shown as its nearest end but not corrected in the variable.
  // Position 1 reads "AD (Andorra)".
  const Country& country = at(*pValue);
  printValue(x, y, z, Kiv::format("%s (%s)", country.code, country.name));
}
