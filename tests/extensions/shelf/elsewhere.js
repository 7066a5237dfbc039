var shelfElsewhere = true;
