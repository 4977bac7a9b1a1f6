'use strict';
// The fixture site that the search engines of the tests are built for.

const pages = [
  { name: 'fruit/apple.html', title: 'Apple orchard', keywords: 'fruit, orchard', description: 'Growing apples at home',
    text: 'The red apple grows in the orchard. Apple trees need sun and water. Pick each apple in autumn.', size: 3, date: '25 Mar 2006' },
  { name: 'fruit/banana.html', title: 'Banana split', keywords: 'dessert', description: 'A sweet dish',
    text: 'A banana and an apple make a fine dessert. The yellow banana is soft.', size: 2, date: '26 Mar 2006' },
  { name: 'news/markup.html', title: '<b>Bold</b> news &amp; more', keywords: '', description: '',
    text: 'Zebra crossing <img src=x onerror=alert(1)> rules &amp; signs for every zebra.', size: 1 },
  { name: 'fruit/question.html', title: 'Colour question', keywords: '', description: '',
    text: 'Is the apple red or green? Nobody knows, I don\'t.', size: 1 },
  { name: 'docs/install-guide.html', title: 'Setup', keywords: 'kwonly', description: 'Descriptor of the setup',
    text: 'How to set up the program on a Linux desktop.', size: 5 },
  { name: 'jp/tokyo.html', title: '東京案内', keywords: '', description: '',
    text: '東京都庁の展望台から富士山が見える', size: 2 },
  { name: 'fruit/kiwi-title.html', title: 'Kiwi', keywords: '', description: '', text: 'Green fruit from far away.', size: 1 },
  { name: 'fruit/kiwi-body.html', title: 'Exotic fruit', keywords: '', description: '',
    text: 'Mango, papaya and one kiwi are sold at the market here.', size: 1 },
  { name: 'twin/one.html', title: 'Twin page', keywords: '', description: '', text: 'Identical twin walnut text.', size: 1 },
  { name: 'twin/two.html', title: 'Twin page', keywords: '', description: '', text: 'Identical twin walnut text.', size: 1 },
  { name: 'long/essay.html', title: 'Long essay', keywords: '', description: '',
    text: 'Opening words of the essay. ' + 'Filler sentence without the word. '.repeat(30) + 'Here the needle appears in the middle. '
      + 'More filler after it. '.repeat(30) + 'Closing words.', size: 9 },
];

// 25 pages that all hold "pear", for paging.
for (let i = 1; i <= 25; i++) {
  pages.push({ name: `pears/pear${String(i).padStart(2, '0')}.html`, title: `Pear variety ${i}`, keywords: '', description: '',
    text: 'pear '.repeat(i) + 'is a fruit.', size: 1 });
}

// Queries with the options they run under and the titles they find, for
// every engine.
const matchingCases = [
  { name: 'all words', options: {}, query: 'apple dessert', expect: ['Banana split'] },
  { name: 'any words', options: { MatchingStrategy: 1 }, query: 'zebra walnut', expect: ['<b>Bold</b> news & more', 'Twin page', 'Twin page'] },
  { name: 'exact phrase', options: { MatchingStrategy: 2 }, query: 'red apple', expect: ['Apple orchard'] },
  { name: 'phrase with excluded words inside', options: { MatchingStrategy: 2 }, query: 'grows in the orchard', expect: ['Apple orchard'] },
  { name: 'phrase in another order', options: { MatchingStrategy: 2 }, query: 'apple in the orchard', expect: [] },
  { name: 'title only', options: { SearchStrategy: 1 }, query: 'orchard', expect: ['Apple orchard'] },
  { name: 'title only misses body words', options: { SearchStrategy: 1 }, query: 'zebra', expect: [] },
  { name: 'keywords only', options: { SearchStrategy: 2 }, query: 'kwonly', expect: ['Setup'] },
  { name: 'description only', options: { SearchStrategy: 3 }, query: 'descriptor', expect: ['Setup'] },
  { name: 'file name by part', options: { SearchStrategy: 4 }, query: 'guide', expect: ['Setup'] },
  { name: 'case-insensitive', options: {}, query: 'APPLE', expect: ['Apple orchard', 'Banana split', 'Colour question'] },
  { name: 'case-sensitive', options: { MatchCaseSensitive: 1 }, query: 'Apple', expect: ['Apple orchard'] },
  { name: 'East Asian pairs', options: {}, query: '東京都', expect: ['東京案内'] },
  { name: 'East Asian miss', options: {}, query: '大阪', expect: [] },
];

module.exports = { pages, matchingCases };
