var shelfShared = true;
