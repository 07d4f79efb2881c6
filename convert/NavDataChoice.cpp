/*
 * Lists the named paths as lines, one each, in their order.
 */
#include "convert/NavDataChoice.h"

std::vector<std::string> DescribeNavData(const CNavDataChoice& choice)
{
    std::vector<std::string> lines;
    for (const std::string& strPath : choice.paths)
        lines.push_back(strPath);
    return lines;
}
