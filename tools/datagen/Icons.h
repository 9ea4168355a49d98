// The desktop icons: the icon drawing at each size of the hicolor theme, as
// "<folder>/hicolor/<n>x<n>/apps/<name>.png".
#pragma once

#include <string>
#include <vector>

void writeIcons(const std::string& folder, const std::string& name, const std::vector<int>& sizes);
