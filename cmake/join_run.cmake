# Worker of read_page_scripts(): writes OUT as the files of PARTS, end to end.
set(text "")
foreach(part IN LISTS PARTS)
    file(READ "${part}" part_text)
    string(APPEND text "${part_text}")
endforeach()
file(WRITE "${OUT}.tmp" "${text}")
file(RENAME "${OUT}.tmp" "${OUT}")
